import table from "./controller-inputs.json";
import type { DashboardButtonId } from "./buttons";

// The controller's inputs as the engine's one table names them
// (src/core/engine/controller_inputs.cpp): each button and axis of the
// controller-state record, the dashboard label it lights, and that label's
// anchor in the drawing's own coordinates. The core's unit tests hold
// controller-inputs.json to the table; KESTRELON_WRITE_FIXTURES=1
// build/tests/core_tests --gtest_filter='ControllerInputs.*' rewrites it.

export interface ControllerInput {
  name: string;
  label: DashboardButtonId;
  x: number;
  y: number;
}

export const CONTROLLER_BUTTONS = table.buttons as readonly ControllerInput[];
export const CONTROLLER_AXES = table.axes as readonly ControllerInput[];

/** Where a label's leader line ends: the anchor its inputs share. */
export function labelAnchor(id: DashboardButtonId): { x: number; y: number } {
  const input = [...CONTROLLER_BUTTONS, ...CONTROLLER_AXES].find((row) => row.label === id);
  if (!input) throw new Error(`no controller input lights the ${id} label`);
  return { x: input.x, y: input.y };
}
