import { useEffect, useState } from "react";
import { logger } from "@/lib/logger";
import { SettingsSection } from "@/settings/SettingsSection";
import { readSystemFlags, writeSystemFlag, type SystemFlag, type SystemFlags } from "@/settings/systemSettings";

const ROWS: readonly { flag: SystemFlag; label: string; hint?: string }[] = [
  { flag: "launchOnStartup", label: "Launch on Startup" },
  { flag: "startMinimized", label: "Start Minimized" },
  {
    flag: "gnomeInternalRemoteDesktop",
    label: "Use GNOME's internal remote-desktop interface",
    hint:
      "GNOME on Wayland only. Sends keys through Mutter's own interface instead of the remote-desktop " +
      "portal, so GNOME asks no consent; it is GNOME-internal and may change with any GNOME release. " +
      "Takes effect the next time Kestrelon starts.",
  },
];

const errorText = (error: unknown) =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

export function SystemSection() {
  const [flags, setFlags] = useState<SystemFlags>({
    launchOnStartup: false,
    startMinimized: false,
    gnomeInternalRemoteDesktop: false,
  });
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
      {ROWS.map(({ flag, label, hint }) => (
        <div key={flag} className="flex flex-col gap-1">
          <label className="flex items-center gap-3 text-sm">
            <input
              type="checkbox"
              data-setting={flag}
              checked={flags[flag]}
              onChange={(event) => void change(flag, event.target.checked)}
              aria-describedby={hint ? `${flag}-hint` : undefined}
              className="h-4 w-4 accent-[hsl(230_50%_60%)]"
            />
            {label}
          </label>
          {hint && (
            <p id={`${flag}-hint`} className="pl-7 text-xs text-muted-foreground">
              {hint}
            </p>
          )}
        </div>
      ))}
      {error && <p className="text-xs text-destructive">{error}</p>}
    </SettingsSection>
  );
}
