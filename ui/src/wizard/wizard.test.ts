import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createWizardVisibility, WIZARD_AUTO_SHOW_MS } from "@/wizard/autoShow";
import {
  UDEV_RULES_LINES,
  deviceWord,
  filledSegments,
  platformName,
  troubleshootingEntries,
} from "@/wizard/wizardContent";
import { INITIAL_WIZARD_STATE, wizardReducer, type WizardAction } from "@/wizard/wizardState";

function visibility() {
  const calls: string[] = [];
  const rules = createWizardVisibility({ show: () => calls.push("show"), hide: () => calls.push("hide") });
  return { rules, calls };
}

// Feeds a poll result every 16 ms for `ms` milliseconds.
function poll(rules: ReturnType<typeof visibility>["rules"], connected: boolean, ms: number) {
  for (let t = 0; t < ms; t += 16) {
    rules.controllerState(connected);
    vi.advanceTimersByTime(16);
  }
}

describe("wizard visibility", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("shows 1500 ms after start when no controller is connected, and hides on connection", () => {
    const { rules, calls } = visibility();
    rules.controllerState(false);
    vi.advanceTimersByTime(WIZARD_AUTO_SHOW_MS - 1);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(calls).toEqual(["show"]);
    poll(rules, false, 3000);
    expect(calls).toEqual(["show"]);
    rules.controllerState(true);
    expect(calls).toEqual(["show", "hide"]);
  });

  it("never shows when a controller connects within the 1500 ms", () => {
    const { rules, calls } = visibility();
    poll(rules, false, 1000);
    poll(rules, true, 3000);
    expect(calls).toEqual([]);
  });

  it("stays closed after Skip setup, through a disconnect and a reconnect, until Setup Help", () => {
    const { rules, calls } = visibility();
    poll(rules, false, 1600);
    rules.skip();
    expect(calls).toEqual(["show", "hide"]);
    poll(rules, true, 200);
    poll(rules, false, 5000);
    expect(calls).toEqual(["show", "hide"]);
    expect(rules.dismissed).toBe(true);
    rules.open();
    expect(calls).toEqual(["show", "hide", "show"]);
    // A poll that finds the controller still hides it.
    rules.controllerState(true);
    expect(calls.at(-1)).toBe("hide");
  });

  it("opens again by itself after a connection drops, when never skipped", () => {
    const { rules, calls } = visibility();
    poll(rules, false, 1600);
    poll(rules, true, 100);
    poll(rules, false, 1600);
    expect(calls).toEqual(["show", "hide", "show"]);
  });

  it("a dispose cancels a pending timer", () => {
    const { rules, calls } = visibility();
    rules.controllerState(false);
    rules.dispose();
    vi.advanceTimersByTime(5000);
    expect(calls).toEqual([]);
  });
});

describe("wizard pages", () => {
  it.each([
    ["macos", "macOS", "Mac"],
    ["windows", "Windows", "PC"],
    ["linux", "Linux", "computer"],
    ["unknown", "Unknown", "computer"],
  ] as const)("platform %s is named %s, a %s", (platform, name, word) => {
    expect(platformName(platform)).toBe(name);
    expect(deviceWord(platform)).toBe(word);
  });

  it("goes forward and back one page at a time", () => {
    const steps: WizardAction[] = [
      { type: "go", step: "platform-setup" },
      { type: "go", step: "connection" },
      { type: "go", step: "troubleshoot" },
      { type: "back" },
      { type: "back" },
      { type: "back" },
      { type: "back" },
    ];
    const seen = [INITIAL_WIZARD_STATE.step];
    let state = INITIAL_WIZARD_STATE;
    for (const action of steps) {
      state = wizardReducer(state, action);
      seen.push(state.step);
    }
    expect(seen).toEqual([
      "welcome",
      "platform-setup",
      "connection",
      "troubleshoot",
      "connection",
      "platform-setup",
      "welcome",
      "welcome",
    ]);
    expect(filledSegments("connection")).toBe(3);
  });

  it("lists five troubleshooting entries, six on macOS, with entry 2 by method", () => {
    expect(troubleshootingEntries("windows", "bluetooth")).toHaveLength(5);
    expect(troubleshootingEntries("linux", "usb")).toHaveLength(5);
    const mac = troubleshootingEntries("macos", "bluetooth");
    expect(mac).toHaveLength(6);
    expect(mac[5].title).toBe("Reset Bluetooth module");
    expect(mac[1].text).toBe("Remove the controller from your Bluetooth devices and pair it again.");
    for (const method of ["usb", "wireless"] as const) {
      expect(troubleshootingEntries("linux", method)[1].text).toBe("Disconnect and reconnect the USB cable/dongle.");
    }
  });

  it("keeps the udev block's fourteen lines with blank lines between the groups", () => {
    expect(UDEV_RULES_LINES).toHaveLength(14);
    expect(UDEV_RULES_LINES.map((line, i) => (line === "" ? i + 1 : 0)).filter(Boolean)).toEqual([2, 5, 8, 11]);
    expect(UDEV_RULES_LINES[9]).toBe('KERNEL=="hidraw*", ATTRS{idVendor}=="2dc8", MODE="0666"');
  });
});
