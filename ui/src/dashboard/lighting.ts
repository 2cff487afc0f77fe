import type { ControllerState } from "@/lib/records";
import type { DashboardButtonId } from "./buttons";

// Which parts of the drawing and which labels light up for a controller state.

const TRIGGER_THRESHOLD = 0.3;
const STICK_THRESHOLD = 0.2;

export type DashboardInput =
  | "south"
  | "east"
  | "north"
  | "west"
  | "start"
  | "select"
  | "L1"
  | "R1"
  | "L2"
  | "R2"
  | "dpad_up"
  | "dpad_down"
  | "dpad_left"
  | "dpad_right"
  | "leftStickClick"
  | "rightStickClick"
  | "leftStickMove"
  | "rightStickMove";

export type LitInputs = ReadonlySet<DashboardInput>;

function axis(state: ControllerState, name: string): number {
  const value = state.axes[name];
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** The dashboard inputs that read as pressed; none while no controller is connected. */
export function litInputs(state: ControllerState): Set<DashboardInput> {
  const lit = new Set<DashboardInput>();
  if (!state.connected) return lit;
  const button = (name: string) => state.buttons[name] === true;
  const moved = (x: string, y: string) =>
    Math.abs(axis(state, x)) > STICK_THRESHOLD || Math.abs(axis(state, y)) > STICK_THRESHOLD;
  const checks: [DashboardInput, boolean][] = [
    ["south", button("south")],
    ["east", button("east")],
    ["north", button("north")],
    ["west", button("west")],
    ["start", button("start")],
    ["select", button("select")],
    ["L1", button("left_shoulder")],
    ["R1", button("right_shoulder")],
    ["L2", axis(state, "left_trigger") > TRIGGER_THRESHOLD],
    ["R2", axis(state, "right_trigger") > TRIGGER_THRESHOLD],
    ["dpad_up", button("dpad_up")],
    ["dpad_down", button("dpad_down")],
    ["dpad_left", button("dpad_left")],
    ["dpad_right", button("dpad_right")],
    ["leftStickClick", button("left_stick")],
    ["rightStickClick", button("right_stick")],
    ["leftStickMove", moved("left_x", "left_y")],
    ["rightStickMove", moved("right_x", "right_y")],
  ];
  for (const [input, pressed] of checks) if (pressed) lit.add(input);
  return lit;
}

/** A stable text for a lit set, so that views can skip work while it stays the same. */
export function litKey(lit: LitInputs): string {
  return [...lit].sort().join(",");
}

const LABEL_INPUTS: Record<DashboardButtonId, readonly DashboardInput[]> = {
  L1: ["L1"],
  L2: ["L2"],
  R1: ["R1"],
  R2: ["R2"],
  dpad: ["dpad_up", "dpad_down", "dpad_left", "dpad_right"],
  leftStick: ["leftStickClick", "leftStickMove"],
  rightStick: ["rightStickClick", "rightStickMove"],
  north: ["north"],
  east: ["east"],
  south: ["south"],
  west: ["west"],
  start: ["start"],
  select: ["select"],
};

export function labelLit(lit: LitInputs, id: DashboardButtonId): boolean {
  return LABEL_INPUTS[id].some((input) => lit.has(input));
}

/** The named regions of the drawing and the input that lights each (none for the body). */
export const REGION_INPUTS: Record<string, DashboardInput | null> = {
  "controller-body": null,
  "L1-shoulder-button": "L1",
  "L2-trigger": "L2",
  "R1-shoulder-button": "R1",
  "R2-trigger": "R2",
  "dpad-up-button": "dpad_up",
  "dpad-up-arrow": "dpad_up",
  "dpad-down-button": "dpad_down",
  "dpad-down-arrow": "dpad_down",
  "dpad-left-button": "dpad_left",
  "dpad-left-arrow": "dpad_left",
  "dpad-right-button": "dpad_right",
  "dpad-right-arrow": "dpad_right",
  "left-stick-outer": "leftStickMove",
  "left-stick-inner": "leftStickClick",
  "right-stick-outer": "rightStickMove",
  "right-stick-inner": "rightStickClick",
  "select-button": "select",
  "start-button": "start",
  "button-north": "north",
  "button-north-arrow": "north",
  "button-east": "east",
  "button-east-arrow": "east",
  "button-south": "south",
  "button-south-arrow": "south",
  "button-west": "west",
  "button-west-arrow": "west",
};

export function regionLit(lit: LitInputs, region: string): boolean {
  const input = REGION_INPUTS[region];
  return input != null && lit.has(input);
}
