// Local, content-free usage counts, recorded where things happen. Counting
// runs only while the statistics switch is on and the AI settings hold a
// device identifier; every count goes through the one recording queue.
//
//   recordUsageEvent("app_open");
//   recordControllerAction(actionEvent); // counted when it passes validation

import type { ActionEvent } from "@/lib/records";
import { openSettingsStore } from "@/lib/persistedState";
import { uiSettingsStore } from "@/lib/uiSettings";
import { validateControllerAction, type UsageEvent } from "@/stats/usageRecord";
import { createUsageRecorder, type UsageRecorder } from "@/stats/usageRecorder";

export type UsageEventName = Exclude<UsageEvent, "controller_action">;

export const usageRecorder: UsageRecorder = createUsageRecorder({
  openStore: openSettingsStore,
  webStorage: () => window.localStorage,
  enabled: () => uiSettingsStore.get().telemetryEnabled,
  deviceId: () => uiSettingsStore.get().aiSettings.deviceId,
});

export function recordUsageEvent(name: UsageEventName): void {
  void usageRecorder.record(name);
}

export function recordControllerAction(event: ActionEvent): void {
  const action = validateControllerAction(event);
  if (action) void usageRecorder.record("controller_action", action);
}
