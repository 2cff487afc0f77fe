/// <reference types="node" />
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { PROFILE_IDS, TERMINAL_VARIANTS, type Layer, type ProfileId, type TerminalVariant } from "@/lib/records";
import type { DashboardButtonId } from "./buttons";
import { BASH_NO_BINDING, labelEntries, NO_BINDING, SELECT_SHELL, type LabelEntry } from "./labels";
import engineCases from "./engine-bindings.json";

// The engine's own resolution (written by gen-engine-bindings.mjs from
// `kestrelon-cli bindings`): input -> [action, available, reason].
type Resolved = [string, boolean, string | null];
interface EngineCase {
  profile: ProfileId;
  variant: TerminalVariant;
  optimized: boolean;
  base: Record<string, Resolved>;
  command: Record<string, Resolved>;
}
const CASES = engineCases as unknown as EngineCase[];

// The engine inputs each label speaks for (the stick labels: their click).
const INPUTS: Partial<Record<DashboardButtonId, readonly string[]>> = {
  L1: ["left_shoulder"],
  R1: ["right_shoulder"],
  dpad: ["dpad_up", "dpad_down", "dpad_left", "dpad_right"],
  north: ["north"],
  east: ["east"],
  south: ["south"],
  west: ["west"],
  start: ["start"],
  select: ["select"],
  leftStick: ["left_stick"],
  rightStick: ["right_stick"],
};

// Which engine actions a label's primary text may describe.
const PRIMARY_ACTIONS: Record<string, readonly string[]> = {
  Previous: ["previous"],
  Next: ["next"],
  "Page up": ["page_up"],
  "Page down": ["page_down"],
  Cursor: ["cursor_up", "cursor_down", "cursor_left", "cursor_right"],
  "Word / line": ["line_start", "line_end", "word_left", "word_right"],
  Complete: ["advance"],
  Queue: ["advance"],
  Correct: ["correct"],
  Submit: ["submit"],
  Interrupt: ["interrupt"],
  Commands: ["command_menu"],
  Context: ["context"],
  "Permission mode": ["permission_mode"],
  "Previous completion": ["permission_mode"],
  Dismiss: ["dismiss"],
  Newline: ["newline"],
  Multiline: ["newline"],
  "Safe recovery": ["safe_recovery"],
  "Clear line": ["safe_recovery"],
  Profiles: ["profile_picker"],
  "Shell mode": ["shell_mode"],
};
const STICK_CLICK_ACTIONS: Record<Layer, Record<string, string>> = {
  base: { leftStick: "activity", rightStick: "review" },
  command: { leftStick: "background", rightStick: "details" },
};

// The engine's reasons as the dashboard words them.
function labelReason(engineReason: string): string {
  if (engineReason === "Select a Terminal shell in Settings first") return SELECT_SHELL;
  if (engineReason === "Bash/readline has no verified default previous-completion binding") return BASH_NO_BINDING;
  return NO_BINDING;
}

function checkAgainstEngine(entry: LabelEntry, layer: Layer, engine: Record<string, Resolved>) {
  const inputs = INPUTS[entry.id];
  if (!inputs) return;
  const resolved = inputs.map((input) => engine[input]);
  const stick = entry.id === "leftStick" || entry.id === "rightStick";
  if (stick) {
    expect(resolved[0][0]).toBe(STICK_CLICK_ACTIONS[layer][entry.id]);
    const clickBound = resolved[0][1];
    expect(entry.secondary!.endsWith(" (unavailable)")).toBe(!clickBound);
    expect(entry.available).toBe(true);
    return;
  }
  for (const [action] of resolved) expect(PRIMARY_ACTIONS[entry.primary]).toContain(action);
  const available = resolved.every(([, bound]) => bound);
  expect(resolved.every(([, bound]) => bound === available)).toBe(true);
  expect(entry.available).toBe(available);
  expect(entry.reason).toBe(available ? undefined : labelReason(resolved[0][2]!));
}

// Vitest runs from the UI's root.
const GENERATOR = resolve("src/dashboard/gen-engine-bindings.mjs");
const BUILT_CLI = resolve("../build/kestrelon-cli");

describe("label tables", () => {
  it("cover every profile, variant and adapter mode of the engine fixture", () => {
    expect(CASES).toHaveLength(PROFILE_IDS.length * TERMINAL_VARIANTS.length * 2);
  });

  // Where the engine is built beside the UI, the fixture must still be what it prints.
  it.skipIf(!existsSync(BUILT_CLI))(
    "use a fixture that matches the engine built in this tree",
    () => {
      const fresh = JSON.parse(execFileSync("node", [GENERATOR, BUILT_CLI, "--stdout"], { encoding: "utf8" }));
      expect(fresh).toEqual(CASES);
    },
    30_000,
  );

  it.each(CASES.map((c) => [`${c.profile} ${c.variant}${c.optimized ? " optimized" : ""}`, c] as const))(
    "agree with the engine's bindings and availability: %s",
    (_, engineCase) => {
      for (const layer of ["base", "command"] as const) {
        const entries = labelEntries(engineCase.profile, engineCase.variant, layer, false);
        expect(entries.map((e) => e.id).sort()).toEqual(
          [
            "L1",
            "L2",
            "R1",
            "R2",
            "dpad",
            "east",
            "leftStick",
            "north",
            "rightStick",
            "select",
            "south",
            "start",
            "west",
          ].sort(),
        );
        for (const entry of entries) checkAgainstEngine(entry, layer, engineCase[layer]);
      }
    },
  );

  it("word the codex command layer as the dashboard shows it", () => {
    const byId = new Map(labelEntries("codex", "unknown", "command", false).map((e) => [e.id, e]));
    expect(byId.get("north")).toMatchObject({ primary: "Permission mode", available: false, reason: NO_BINDING });
    expect(byId.get("west")).toMatchObject({ primary: "Safe recovery", available: false, reason: NO_BINDING });
    expect(byId.get("leftStick")!.secondary).toBe("Click: Goals (unavailable)");
    expect(byId.get("rightStick")!.secondary).toBe("Click: Transcript (unavailable)");
  });

  it("ask for a shell on a terminal without one, and name bash's gap", () => {
    const unknown = labelEntries("terminal", "unknown", "command", false).filter((e) => !e.available);
    expect(unknown.map((e) => [e.id, e.reason])).toEqual([
      ["dpad", SELECT_SHELL],
      ["north", SELECT_SHELL],
      ["south", SELECT_SHELL],
      ["west", SELECT_SHELL],
      ["select", NO_BINDING],
    ]);
    const bash = labelEntries("terminal", "bash", "command", false).filter((e) => !e.available);
    expect(bash.map((e) => [e.id, e.primary, e.reason])).toEqual([
      ["north", "Previous completion", BASH_NO_BINDING],
      ["select", "Shell mode", NO_BINDING],
    ]);
    const base = labelEntries("terminal", "zsh", "base", false);
    expect(base.find((e) => e.id === "start")).toMatchObject({ available: true, secondary: "Search history" });
    expect(base.find((e) => e.id === "select")).toMatchObject({ available: true, secondary: "Paste clipboard" });
  });

  it("replace R2 in both layers while dictation is locked, and nothing else", () => {
    for (const layer of ["base", "command"] as const) {
      const open = labelEntries("gemini", "unknown", layer, false);
      const locked = labelEntries("gemini", "unknown", layer, true);
      expect(open.find((e) => e.id === "R2")).toMatchObject({
        primary: "Dictate",
        secondary: "Double-tap locks",
        modifier: "HOLD",
      });
      expect(locked.find((e) => e.id === "R2")).toMatchObject({
        primary: "Dictation locked",
        secondary: "Double-tap unlocks",
        modifier: "TOGGLE",
        available: true,
      });
      expect(locked.filter((e) => e.id !== "R2")).toEqual(open.filter((e) => e.id !== "R2"));
    }
  });

  it("hand back the same entries for the same inputs, so views can skip work", () => {
    expect(labelEntries("claude", "zsh", "base", false)).toBe(labelEntries("claude", "zsh", "base", false));
  });
});
