// What the "Your usage on this machine" view shows of a record: the count of
// every event that happened, and the most-used controller actions.

import { USAGE_EVENTS, type UsageRecord } from "@/stats/usageRecord";

export interface ActionCount {
  key: string;
  profile: string;
  action: string;
  available: boolean;
  adapterMode: string;
  layer: string;
  count: number;
}

export const TOP_ACTIONS = 10;

// Events in their fixed order, counted ones only.
export function eventCounts(record: UsageRecord): { event: string; count: number }[] {
  return USAGE_EVENTS.filter((event) => (record.events[event] ?? 0) > 0).map((event) => ({
    event,
    count: record.events[event],
  }));
}

// The most-used actions, highest count first, ties by key.
export function topActions(record: UsageRecord, limit = TOP_ACTIONS): ActionCount[] {
  return Object.entries(record.controllerActions)
    .filter(([, count]) => count > 0)
    .sort(([a, x], [b, y]) => y - x || (a < b ? -1 : a > b ? 1 : 0))
    .slice(0, limit)
    .map(([key, count]) => {
      const [profile = "", action = "", availability = "", adapterMode = "", layer = ""] = key.split("__");
      return { key, profile, action, available: availability === "available", adapterMode, layer, count };
    });
}

export const EVENT_LABELS: Record<(typeof USAGE_EVENTS)[number], string> = {
  app_open: "App opened",
  controller_connected: "Controller connected",
  controller_action: "Controller actions",
  dictation_used: "Dictations typed",
  dictation_hold: "Dictation started (hold)",
  dictation_lock: "Dictation locked",
  adapter_install_success: "Adapter installed",
  adapter_install_failure: "Adapter install failed",
  adapter_repair_success: "Adapter repaired",
  adapter_repair_failure: "Adapter repair failed",
  adapter_restore_success: "Adapter removed",
  adapter_restore_failure: "Adapter removal failed",
  adapter_conflict: "Adapter blocked by a conflict",
};
