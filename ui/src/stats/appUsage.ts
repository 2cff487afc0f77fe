// The app's one usage recorder and the calls the screens make where things
// happen. The screen keeps the gate current (the statistics switch and the
// device identifier of the AI settings); every call below counts only while
// both allow it.
//
//   setUsageGate(telemetryEnabled, aiSettings.deviceId);
//   recordUsage("app_open");
//   recordControllerAction(actionEvent);
//   recordAdapterOutcome("install", failureText);

import { Store } from "@/lib/bridge";
import type { ActionEvent } from "@/lib/records";
import {
  adapterOutcomeEvent,
  validateControllerAction,
  type AdapterOperation,
  type UsageEvent,
} from "@/stats/usageRecord";
import { createUsageRecorder, type UsageRecorder, type UsageStore } from "@/stats/usageRecorder";

const SETTINGS_FILE = "kestrelon-settings.json";

const gate = { enabled: true, deviceId: null as string | null };

export function setUsageGate(enabled: boolean, deviceId: string | null | undefined): void {
  gate.enabled = enabled;
  gate.deviceId = deviceId ?? null;
}

let store: Promise<UsageStore> | null = null;

// The settings store, opened once; a failed open is tried again next time.
function openStore(): Promise<UsageStore> {
  if (!store) {
    store = Store.load(SETTINGS_FILE).catch((error) => {
      store = null;
      throw error;
    });
  }
  return store;
}

export const usageRecorder: UsageRecorder = createUsageRecorder({
  openStore,
  webStorage: () => window.localStorage,
  enabled: () => gate.enabled,
  deviceId: () => gate.deviceId,
});

export function recordUsage(event: Exclude<UsageEvent, "controller_action">): void {
  void usageRecorder.record(event);
}

// Counts an action event of the scan when it passes the validation.
export function recordControllerAction(event: ActionEvent): void {
  const action = validateControllerAction(event);
  if (action) void usageRecorder.record("controller_action", action);
}

// Counts an adapter operation's outcome: its failure text, or none on success.
export function recordAdapterOutcome(operation: AdapterOperation, failure?: string | null): void {
  void usageRecorder.record(adapterOutcomeEvent(operation, failure));
}
