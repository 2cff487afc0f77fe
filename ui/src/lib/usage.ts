import type { ActionEvent } from "@/lib/records";

// Local, content-free usage counts. Recording is not wired to a store yet:
// every event is accepted and dropped.

export type UsageEventName =
  | "app_open"
  | "controller_connected"
  | "dictation_used"
  | "dictation_hold"
  | "dictation_lock"
  | "adapter_install_success"
  | "adapter_install_failure"
  | "adapter_repair_success"
  | "adapter_repair_failure"
  | "adapter_restore_success"
  | "adapter_restore_failure"
  | "adapter_conflict";

export function recordUsageEvent(_name: UsageEventName): void {}

export function recordControllerAction(_event: ActionEvent): void {}
