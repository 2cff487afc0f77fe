import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import type { ProfileId, ToolAdapterStatus } from "@/lib/records";
import { createStore } from "@/lib/store";
import { recordUsageEvent } from "@/lib/usage";
import { OPERATION_COMMANDS, usageEventFor, type AdapterOperation } from "@/adapters/adapterRules";

// The adapter panel's state. It lives as long as the screen, whether or not
// the Settings dialog is open: read once at start and after every successful
// operation, never polled.
export interface AdapterPanelState {
  statuses: ToolAdapterStatus[];
  loading: boolean;
  // One mark for all cards: a newer operation takes it over, the first to end clears it.
  inProgress: ProfileId | null;
  error: string | null;
  // The card whose operation failed, which shows the error beside its
  // buttons; null for a failed read, shown above the cards.
  errorProfile: ProfileId | null;
}

export const adapterStore = createStore<AdapterPanelState>({
  statuses: [],
  loading: true,
  inProgress: null,
  error: null,
  errorProfile: null,
});

const errorText = (error: unknown): string =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

// A read runs each tool's `--version`, a process start per tool (a Node
// start for most), so regaining the window's focus reads again only after a
// quiet spell; opening Settings always reads.
export const FOCUS_REREAD_GAP_MS = 30_000;
let lastReadStart = Number.NEGATIVE_INFINITY;

export function readAdapterStatusesIfStale(): Promise<void> {
  if (Date.now() - lastReadStart < FOCUS_REREAD_GAP_MS) return Promise.resolve();
  return readAdapterStatuses();
}

export async function readAdapterStatuses(): Promise<void> {
  lastReadStart = Date.now();
  try {
    const statuses = await invoke<ToolAdapterStatus[]>("get_tool_adapter_statuses");
    adapterStore.update((state) => ({ ...state, statuses, error: null, errorProfile: null, loading: false }));
  } catch (error) {
    logger.error("Failed to read tool adapter status:", error);
    adapterStore.update((state) => ({ ...state, error: errorText(error), errorProfile: null, loading: false }));
  }
}

export async function runAdapterOperation(operation: AdapterOperation, profileId: ProfileId): Promise<void> {
  adapterStore.update((state) => ({ ...state, inProgress: profileId, error: null, errorProfile: null }));
  try {
    await invoke(OPERATION_COMMANDS[operation], { profileId });
    recordUsageEvent(usageEventFor(operation));
    await readAdapterStatuses();
  } catch (error) {
    const text = errorText(error);
    logger.error(`Failed to update ${profileId} adapter:`, error);
    adapterStore.update((state) => ({ ...state, error: text, errorProfile: profileId }));
    recordUsageEvent(usageEventFor(operation, text));
  } finally {
    adapterStore.update((state) => ({ ...state, inProgress: null }));
  }
}

// The adapter mode the dashboard shows for a profile: its adapter status's
// mode, or the engine's when the panel has no status for it.
export function adapterModeFor(
  statuses: readonly ToolAdapterStatus[],
  profile: ProfileId,
  engineMode: ToolAdapterStatus["mode"],
): ToolAdapterStatus["mode"] {
  return statuses.find((status) => status.profile === profile)?.mode ?? engineMode;
}
