import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { defaultPersistenceDeps, readStoredFlag, writeStoredFlag } from "@/lib/persistedState";

// The "System" section's two settings, kept in the settings store. The shell
// reads `startMinimized` when it starts; `launchOnStartup` also writes or
// removes the desktop's autostart entry through the shell.

export type SystemFlag = "launchOnStartup" | "startMinimized";

export interface SystemFlags {
  launchOnStartup: boolean;
  startMinimized: boolean;
}

export async function readSystemFlags(): Promise<SystemFlags> {
  const deps = defaultPersistenceDeps();
  const [launchOnStartup, startMinimized] = await Promise.all([
    readStoredFlag(deps, "launchOnStartup"),
    readStoredFlag(deps, "startMinimized"),
  ]);
  return { launchOnStartup, startMinimized };
}

// Applies and stores one flag; fails with the text of what went wrong, leaving
// the stored value as it was.
export async function writeSystemFlag(flag: SystemFlag, value: boolean): Promise<void> {
  if (flag === "launchOnStartup") await invoke(value ? "plugin:autostart|enable" : "plugin:autostart|disable");
  await writeStoredFlag(defaultPersistenceDeps(), flag, value);
  logger.log("System setting:", flag, value);
}
