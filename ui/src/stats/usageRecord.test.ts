import { describe, expect, it } from "vitest";
import {
  COUNTED_ACTIONS,
  EMPTY_USAGE_RECORD,
  actionKey,
  adapterOutcomeEvent,
  countEvent,
  readUsageRecord,
  usageAllowed,
  validateControllerAction,
} from "@/stats/usageRecord";
import { eventCounts, topActions } from "@/stats/usageSummary";
import type { ActionEvent } from "@/lib/records";

const event: ActionEvent = {
  sequence: 3,
  semanticAction: "newline",
  available: true,
  unavailableReason: null,
  profile: "claude",
  adapterMode: "optimized",
  layer: "command",
};

describe("controller action validation", () => {
  it("keeps the five fields of a known action and builds its key", () => {
    const action = validateControllerAction(event);
    expect(action).toEqual({
      profile: "claude",
      semanticAction: "newline",
      available: true,
      adapterMode: "optimized",
      layer: "command",
    });
    expect(actionKey(action!)).toBe("claude__newline__available__optimized__command");
    expect(actionKey({ ...action!, available: false })).toBe("claude__newline__unavailable__optimized__command");
  });

  it("counts 28 actions, all but layer_shift", () => {
    expect(COUNTED_ACTIONS).toHaveLength(28);
    expect(new Set(COUNTED_ACTIONS).size).toBe(28);
    expect(COUNTED_ACTIONS).not.toContain("layer_shift");
  });

  it.each([
    ["an unknown layer", { layer: "overlay" }],
    ["layer_shift", { semanticAction: "layer_shift" }],
    ["an unknown action", { semanticAction: "launch_rocket" }],
    ["a capitalised profile", { profile: "Claude" }],
    ["an unknown mode", { adapterMode: "hybrid" }],
    ["availability as text", { available: "true" }],
  ])("refuses %s", (_, change) => {
    expect(validateControllerAction({ ...event, ...(change as Partial<ActionEvent>) })).toBeNull();
  });
});

describe("usage record", () => {
  it("reads anything but a version-1 record as empty", () => {
    expect(readUsageRecord(undefined)).toEqual(EMPTY_USAGE_RECORD);
    expect(readUsageRecord({ version: 2, events: { app_open: 1 } })).toEqual(EMPTY_USAGE_RECORD);
    expect(readUsageRecord({ version: "1", events: { app_open: 1 } })).toEqual(EMPTY_USAGE_RECORD);
    expect(readUsageRecord({ version: 1, events: { app_open: 4 } })).toEqual({
      version: 1,
      events: { app_open: 4 },
      controllerActions: {},
    });
  });

  it("adds to a copy and counts the action key only for controller actions", () => {
    const stored = readUsageRecord({ version: 1, events: { controller_action: 1 }, controllerActions: { k: 1 } });
    const action = validateControllerAction(event)!;
    const next = countEvent(stored, "controller_action", action);
    expect(next.events).toEqual({ controller_action: 2 });
    expect(next.controllerActions).toEqual({ k: 1, claude__newline__available__optimized__command: 1 });
    expect(stored.events).toEqual({ controller_action: 1 });
    expect(countEvent(stored, "dictation_hold", action).controllerActions).toEqual({ k: 1 });
  });

  it.each([
    ["install", undefined, "adapter_install_success"],
    ["repair", null, "adapter_repair_success"],
    ["restore", "Permission denied", "adapter_restore_failure"],
    ["install", "Binding conflicts prevent installation: ctrl+e", "adapter_conflict"],
    ["repair", "CONFLICT in keymap", "adapter_conflict"],
    ["install", "", "adapter_install_failure"],
  ] as const)("an adapter %s with failure %j counts %s", (operation, failure, expected) => {
    expect(adapterOutcomeEvent(operation, failure)).toBe(expected);
  });

  it("allows counting only with the switch on and a device identifier", () => {
    expect(usageAllowed(true, "kestrelon_x")).toBe(true);
    expect(usageAllowed(false, "kestrelon_x")).toBe(false);
    expect(usageAllowed(true, "")).toBe(false);
    expect(usageAllowed(true, null)).toBe(false);
  });
});

describe("usage summary", () => {
  it("lists counted events in their fixed order and the ten most-used actions", () => {
    const actions: Record<string, number> = {};
    for (let i = 0; i < 12; i++) actions[`claude__a${String(i).padStart(2, "0")}__available__native__base`] = i + 1;
    actions["gemini__submit__unavailable__optimized__command"] = 12;
    const record = readUsageRecord({
      version: 1,
      events: { dictation_used: 2, app_open: 5, adapter_conflict: 0 },
      controllerActions: actions,
    });
    expect(eventCounts(record)).toEqual([
      { event: "app_open", count: 5 },
      { event: "dictation_used", count: 2 },
    ]);
    const top = topActions(record);
    expect(top).toHaveLength(10);
    expect(top[0].key).toBe("claude__a11__available__native__base");
    expect(top[1]).toEqual({
      key: "gemini__submit__unavailable__optimized__command",
      profile: "gemini",
      action: "submit",
      available: false,
      adapterMode: "optimized",
      layer: "command",
      count: 12,
    });
    expect(top[9].count).toBe(4);
  });
});
