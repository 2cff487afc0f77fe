import { defaultPersistenceDeps, writeStoredFlag, type PersistenceDeps } from "@/lib/persistedState";

// "Follow the focused tool": the backend reads `followFocusedTool` from the
// settings store at each focus change, so it holds while the window is hidden.
// On unless stored as false, as the backend reads it.

export const FOLLOW_FOCUSED_TOOL_KEY = "followFocusedTool";

export async function readFollowFocusedTool(
  deps: Pick<PersistenceDeps, "openStore"> = defaultPersistenceDeps(),
): Promise<boolean> {
  return (await (await deps.openStore()).get<unknown>(FOLLOW_FOCUSED_TOOL_KEY)) !== false;
}

export async function writeFollowFocusedTool(
  value: boolean,
  deps: PersistenceDeps = defaultPersistenceDeps(),
): Promise<void> {
  await writeStoredFlag(deps, FOLLOW_FOCUSED_TOOL_KEY, value);
}
