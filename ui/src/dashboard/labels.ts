import type { Layer, ProfileId, TerminalVariant } from "@/lib/records";
import type { DashboardButtonId } from "./buttons";

// What every button does, in the words of the dashboard, for each layer,
// profile and terminal variant. These texts mirror the engine's default
// bindings and its availability rules; a test holds them against the engine.

export type Modifier = "HOLD" | "TOGGLE";

export interface LabelEntry {
  id: DashboardButtonId;
  primary: string;
  secondary?: string;
  modifier?: Modifier;
  available: boolean;
  reason?: string;
}

export const NO_BINDING = "No safe direct binding";
export const SELECT_SHELL = "Select a Terminal shell first";
export const BASH_NO_BINDING = "Bash/readline has no verified default binding";

interface StickClicks {
  baseLeft: string;
  baseRight: string;
  commandLeft: string;
  commandRight: string;
}

const STICK_CLICKS: Record<ProfileId, StickClicks> = {
  claude: { baseLeft: "Tasks", baseRight: "Transcript", commandLeft: "Background", commandRight: "Permission details" },
  gemini: { baseLeft: "TODOs", baseRight: "Output detail", commandLeft: "Background", commandRight: "Diagnostics" },
  codex: { baseLeft: "Agents", baseRight: "Diff", commandLeft: "Goals", commandRight: "Transcript" },
  terminal: {
    baseLeft: "Unavailable",
    baseRight: "Unavailable",
    commandLeft: "Unavailable",
    commandRight: "Unavailable",
  },
};

// Which stick clicks have a binding, per layer.
const CLICK_BOUND: Record<Layer, { left: readonly ProfileId[]; right: readonly ProfileId[] }> = {
  base: { left: ["claude", "gemini"], right: ["claude", "gemini", "codex"] },
  command: { left: ["claude", "gemini"], right: ["gemini"] },
};

function clickText(text: string, bound: boolean): string {
  return `Click: ${text}${bound ? "" : " (unavailable)"}`;
}

function entry(id: DashboardButtonId, primary: string, rest: Partial<LabelEntry> = {}): LabelEntry {
  const available = rest.available ?? true;
  return { id, primary, available, ...rest, ...(available ? {} : { reason: rest.reason ?? NO_BINDING }) };
}

function unavailable(reason: string): Partial<LabelEntry> {
  return { available: false, reason };
}

function sticks(profile: ProfileId, layer: Layer): LabelEntry[] {
  const clicks = STICK_CLICKS[profile];
  const bound = CLICK_BOUND[layer];
  const left = layer === "base" ? clicks.baseLeft : clicks.commandLeft;
  const right = layer === "base" ? clicks.baseRight : clicks.commandRight;
  return [
    entry("leftStick", "Coarse move", { secondary: clickText(left, bound.left.includes(profile)) }),
    entry("rightStick", "Scroll output", { secondary: clickText(right, bound.right.includes(profile)) }),
  ];
}

const DICTATE = entry("R2", "Dictate", { secondary: "Double-tap locks", modifier: "HOLD" });
const DICTATION_LOCKED = entry("R2", "Dictation locked", { secondary: "Double-tap unlocks", modifier: "TOGGLE" });

function baseLayer(profile: ProfileId, variant: TerminalVariant): LabelEntry[] {
  const terminal = profile === "terminal";
  const shellChosen = terminal && variant !== "unknown";
  const complete = profile === "claude" || terminal ? "Complete" : "Queue";
  return [
    entry("L1", "Previous"),
    entry("L2", "Command layer", { secondary: "Hold for alternate actions", modifier: "HOLD" }),
    entry("R1", "Next"),
    DICTATE,
    entry("dpad", "Cursor"),
    ...sticks(profile, "base"),
    entry("north", complete),
    entry("east", "Correct"),
    entry("south", "Submit"),
    entry("west", "Interrupt", { secondary: "Hold 350 ms" }),
    shellChosen
      ? entry("start", "Commands", { secondary: "Search history" })
      : entry("start", "Commands", unavailable(terminal ? SELECT_SHELL : NO_BINDING)),
    terminal
      ? entry("select", "Context", { secondary: "Paste clipboard" })
      : entry("select", "Context", unavailable(NO_BINDING)),
  ];
}

function previousCompletion(variant: TerminalVariant): Partial<LabelEntry> {
  if (variant === "bash") return unavailable(BASH_NO_BINDING);
  if (variant === "unknown") return unavailable(SELECT_SHELL);
  return {};
}

function commandLayer(profile: ProfileId, variant: TerminalVariant): LabelEntry[] {
  const terminal = profile === "terminal";
  const needsShell = terminal && variant === "unknown" ? unavailable(SELECT_SHELL) : {};
  return [
    entry("L1", "Page up"),
    entry("L2", "Command layer", { secondary: "Release for base actions", modifier: "HOLD" }),
    entry("R1", "Page down"),
    DICTATE,
    entry("dpad", "Word / line", needsShell),
    ...sticks(profile, "command"),
    terminal
      ? entry("north", "Previous completion", previousCompletion(variant))
      : entry("north", "Permission mode", profile === "codex" ? unavailable(NO_BINDING) : {}),
    entry("east", "Dismiss"),
    entry("south", terminal ? "Multiline" : "Newline", needsShell),
    terminal ? entry("west", "Clear line", needsShell) : entry("west", "Safe recovery", unavailable(NO_BINDING)),
    entry("start", "Profiles"),
    entry("select", "Shell mode", unavailable(NO_BINDING)),
  ];
}

const cache = new Map<string, readonly LabelEntry[]>();

/** The label entries of a layer, with R2 replaced while dictation is locked. Cached: same inputs, same array. */
export function labelEntries(
  profile: ProfileId,
  variant: TerminalVariant,
  layer: Layer,
  dictationLocked: boolean,
): readonly LabelEntry[] {
  const key = `${profile}/${variant}/${layer}/${dictationLocked}`;
  let entries = cache.get(key);
  if (!entries) {
    const table = layer === "base" ? baseLayer(profile, variant) : commandLayer(profile, variant);
    entries = dictationLocked ? table.map((e) => (e.id === "R2" ? DICTATION_LOCKED : e)) : table;
    cache.set(key, entries);
  }
  return entries;
}
