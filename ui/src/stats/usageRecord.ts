// The content-free usage-statistics record kept on this machine: how often
// each event happened, and how often each controller action happened in which
// context. Nothing in it names a text, a command, a file or a dictated word.
//
//   const next = countEvent(EMPTY_USAGE_RECORD, "controller_action", action);
//   next.controllerActions["claude__submit__available__native__base"]; // 1

import type { ActionEvent } from "@/lib/records";

export const USAGE_RECORD_VERSION = 1;

export const USAGE_EVENTS = [
  "app_open",
  "controller_connected",
  "controller_action",
  "dictation_used",
  "dictation_hold",
  "dictation_lock",
  "adapter_install_success",
  "adapter_install_failure",
  "adapter_repair_success",
  "adapter_repair_failure",
  "adapter_restore_success",
  "adapter_restore_failure",
  "adapter_conflict",
] as const;

export type UsageEvent = (typeof USAGE_EVENTS)[number];

export interface UsageRecord {
  version: typeof USAGE_RECORD_VERSION;
  events: Record<string, number>;
  controllerActions: Record<string, number>;
}

export const EMPTY_USAGE_RECORD: UsageRecord = Object.freeze({
  version: USAGE_RECORD_VERSION,
  events: Object.freeze({}) as Record<string, number>,
  controllerActions: Object.freeze({}) as Record<string, number>,
});

// The semantic actions that are counted: every action but `layer_shift`,
// which is a modifier rather than something the user does.
export const COUNTED_ACTIONS: readonly string[] = [
  "submit",
  "correct",
  "interrupt",
  "advance",
  "newline",
  "dismiss",
  "safe_recovery",
  "permission_mode",
  "cursor_up",
  "cursor_down",
  "cursor_left",
  "cursor_right",
  "word_left",
  "word_right",
  "line_start",
  "line_end",
  "previous",
  "next",
  "page_up",
  "page_down",
  "activity",
  "background",
  "review",
  "details",
  "command_menu",
  "profile_picker",
  "context",
  "shell_mode",
];

const COUNTED_PROFILES: readonly string[] = ["claude", "gemini", "codex", "terminal"];
const COUNTED_MODES: readonly string[] = ["native", "optimized"];
const COUNTED_LAYERS: readonly string[] = ["base", "command"];

// The five fields of an action event that the statistics use.
export interface UsageAction {
  profile: string;
  semanticAction: string;
  available: boolean;
  adapterMode: string;
  layer: string;
}

// The action's five fields when every one is a known value, else null: an
// event that fails any test is not counted at all.
export function validateControllerAction(event: Partial<ActionEvent> | null | undefined): UsageAction | null {
  if (!event || typeof event !== "object") return null;
  const { profile, semanticAction, available, adapterMode, layer } = event;
  if (typeof available !== "boolean") return null;
  if (!COUNTED_PROFILES.includes(profile as string)) return null;
  if (!COUNTED_ACTIONS.includes(semanticAction as string)) return null;
  if (!COUNTED_MODES.includes(adapterMode as string)) return null;
  if (!COUNTED_LAYERS.includes(layer as string)) return null;
  return { profile: profile!, semanticAction: semanticAction!, available, adapterMode: adapterMode!, layer: layer! };
}

// "claude__submit__available__native__base"
export function actionKey(action: UsageAction): string {
  return [
    action.profile,
    action.semanticAction,
    action.available ? "available" : "unavailable",
    action.adapterMode,
    action.layer,
  ].join("__");
}

function isCountMap(value: unknown): value is Record<string, number> {
  if (!value || typeof value !== "object" || Array.isArray(value)) return false;
  return Object.values(value).every((count) => typeof count === "number" && Number.isFinite(count));
}

// A stored value read as a record: anything that is not a version-1 record
// starts counting afresh.
export function readUsageRecord(stored: unknown): UsageRecord {
  if (!stored || typeof stored !== "object") return EMPTY_USAGE_RECORD;
  const record = stored as Partial<UsageRecord>;
  if (record.version !== USAGE_RECORD_VERSION) return EMPTY_USAGE_RECORD;
  return {
    version: USAGE_RECORD_VERSION,
    events: isCountMap(record.events) ? record.events : {},
    controllerActions: isCountMap(record.controllerActions) ? record.controllerActions : {},
  };
}

// A new record with one more of `event` (and of the action's key for a
// controller action); the given record is not changed.
export function countEvent(record: UsageRecord, event: UsageEvent, action?: UsageAction): UsageRecord {
  const events = { ...record.events, [event]: (record.events[event] ?? 0) + 1 };
  const controllerActions = { ...record.controllerActions };
  if (event === "controller_action" && action) {
    const key = actionKey(action);
    controllerActions[key] = (controllerActions[key] ?? 0) + 1;
  }
  return { version: USAGE_RECORD_VERSION, events, controllerActions };
}

export type AdapterOperation = "install" | "repair" | "restore";

// The event an adapter operation's outcome counts as: a failure whose text
// mentions a conflict, in any case, counts as a conflict instead of a failure.
export function adapterOutcomeEvent(operation: AdapterOperation, failure?: string | null): UsageEvent {
  if (failure == null) return `adapter_${operation}_success`;
  if (/conflict/i.test(failure)) return "adapter_conflict";
  return `adapter_${operation}_failure`;
}

// Statistics are kept only while the switch is on and the AI settings hold a
// device identifier.
export function usageAllowed(enabled: boolean, deviceId: string | null | undefined): boolean {
  return enabled && typeof deviceId === "string" && deviceId.length > 0;
}

// True on the change of a flag from false to true.
export function risingEdge(previous: boolean, current: boolean): boolean {
  return !previous && current;
}
