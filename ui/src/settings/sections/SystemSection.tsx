import { useEffect, useState } from "react";
import { logger } from "@/lib/logger";
import { SettingsSection } from "@/settings/SettingsSection";
import { readSystemFlags, writeSystemFlag, type SystemFlag, type SystemFlags } from "@/settings/systemSettings";

const ROWS: readonly { flag: SystemFlag; label: string }[] = [
  { flag: "launchOnStartup", label: "Launch on Startup" },
  { flag: "startMinimized", label: "Start Minimized" },
];

const errorText = (error: unknown) =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

export function SystemSection() {
  const [flags, setFlags] = useState<SystemFlags>({ launchOnStartup: false, startMinimized: false });
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    readSystemFlags()
      .then((stored) => live && setFlags(stored))
      .catch((failure) => logger.error("Failed to read system settings:", failure));
    return () => {
      live = false;
    };
  }, []);

  const change = async (flag: SystemFlag, value: boolean) => {
    setError(null);
    try {
      await writeSystemFlag(flag, value);
      setFlags((current) => ({ ...current, [flag]: value }));
    } catch (failure) {
      logger.error("Failed to save system setting:", failure);
      setError(errorText(failure));
    }
  };

  return (
    <SettingsSection heading="System" id="system">
      {ROWS.map(({ flag, label }) => (
        <label key={flag} className="flex items-center gap-3 text-sm">
          <input
            type="checkbox"
            data-setting={flag}
            checked={flags[flag]}
            onChange={(event) => void change(flag, event.target.checked)}
            className="h-4 w-4 accent-[hsl(230_50%_60%)]"
          />
          {label}
        </label>
      ))}
      {error && <p className="text-xs text-destructive">{error}</p>}
    </SettingsSection>
  );
}
