import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { defaultPersistenceDeps, readStoredFlag, writeStoredFlag } from "@/lib/persistedState";

// The "System" section's settings, kept in the settings store. The shell
// reads `startMinimized` and `gnomeInternalRemoteDesktop` when it starts;
// `launchOnStartup` also writes or removes the desktop's autostart entry
// through the shell.

export type SystemFlag = "launchOnStartup" | "startMinimized" | "gnomeInternalRemoteDesktop";

export type SystemFlags = Record<SystemFlag, boolean>;

export const SYSTEM_FLAGS: readonly SystemFlag[] = ["launchOnStartup", "startMinimized", "gnomeInternalRemoteDesktop"];

export async function readSystemFlags(): Promise<SystemFlags> {
  const deps = defaultPersistenceDeps();
  const values = await Promise.all(SYSTEM_FLAGS.map((flag) => readStoredFlag(deps, flag)));
  return Object.fromEntries(SYSTEM_FLAGS.map((flag, i) => [flag, values[i]])) as SystemFlags;
}

// Applies and stores one flag; fails with the text of what went wrong, leaving
// the stored value as it was.
export async function writeSystemFlag(flag: SystemFlag, value: boolean): Promise<void> {
  if (flag === "launchOnStartup") await invoke(value ? "plugin:autostart|enable" : "plugin:autostart|disable");
  await writeStoredFlag(defaultPersistenceDeps(), flag, value);
  logger.log("System setting:", flag, value);
}
