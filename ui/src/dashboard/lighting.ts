import type { ControllerState } from "@/lib/records";
import type { DashboardButtonId } from "./buttons";
import { CONTROLLER_AXES, CONTROLLER_BUTTONS } from "./controllerInputs";

// Which parts of the drawing and which labels light up for a controller state.
// The inputs and the label each lights are the engine's (controller-inputs.json).

const TRIGGER_THRESHOLD = 0.3;
const STICK_THRESHOLD = 0.2;

// A lit input is named as the controller-state record names it: a button, or
// an axis moved past its threshold.
export type DashboardInput = string;

export type LitInputs = ReadonlySet<DashboardInput>;

function axis(state: ControllerState, name: string): number {
  const value = state.axes[name];
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

// Triggers rest at 0 and light when pulled; stick axes light either way.
function axisLit(name: string, value: number): boolean {
  return name.endsWith("_trigger") ? value > TRIGGER_THRESHOLD : Math.abs(value) > STICK_THRESHOLD;
}

/** The dashboard inputs that read as pressed; none while no controller is connected. */
export function litInputs(state: ControllerState): Set<DashboardInput> {
  const lit = new Set<DashboardInput>();
  if (!state.connected) return lit;
  for (const { name } of CONTROLLER_BUTTONS) if (state.buttons[name] === true) lit.add(name);
  for (const { name } of CONTROLLER_AXES) if (axisLit(name, axis(state, name))) lit.add(name);
  return lit;
}

/** A stable text for a lit set, so that views can skip work while it stays the same. */
export function litKey(lit: LitInputs): string {
  return [...lit].sort().join(",");
}

const LABEL_INPUTS = new Map<DashboardButtonId, DashboardInput[]>();
for (const { name, label } of [...CONTROLLER_BUTTONS, ...CONTROLLER_AXES])
  LABEL_INPUTS.set(label, [...(LABEL_INPUTS.get(label) ?? []), name]);

export function labelLit(lit: LitInputs, id: DashboardButtonId): boolean {
  return (LABEL_INPUTS.get(id) ?? []).some((input) => lit.has(input));
}

/** The named regions of the drawing and the inputs that light each (none for the body). */
export const REGION_INPUTS: Record<string, readonly DashboardInput[]> = {
  "controller-body": [],
  "L1-shoulder-button": ["left_shoulder"],
  "L2-trigger": ["left_trigger"],
  "R1-shoulder-button": ["right_shoulder"],
  "R2-trigger": ["right_trigger"],
  "dpad-up-button": ["dpad_up"],
  "dpad-up-arrow": ["dpad_up"],
  "dpad-down-button": ["dpad_down"],
  "dpad-down-arrow": ["dpad_down"],
  "dpad-left-button": ["dpad_left"],
  "dpad-left-arrow": ["dpad_left"],
  "dpad-right-button": ["dpad_right"],
  "dpad-right-arrow": ["dpad_right"],
  "left-stick-outer": ["left_x", "left_y"],
  "left-stick-inner": ["left_stick"],
  "right-stick-outer": ["right_x", "right_y"],
  "right-stick-inner": ["right_stick"],
  "select-button": ["select"],
  "start-button": ["start"],
  "button-north": ["north"],
  "button-north-arrow": ["north"],
  "button-east": ["east"],
  "button-east-arrow": ["east"],
  "button-south": ["south"],
  "button-south-arrow": ["south"],
  "button-west": ["west"],
  "button-west-arrow": ["west"],
};

export function regionLit(lit: LitInputs, region: string): boolean {
  return (REGION_INPUTS[region] ?? []).some((input) => lit.has(input));
}
