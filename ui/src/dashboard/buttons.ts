// The dashboard's buttons: their ids, their names on the two common controller
// families and their anchors in the drawing's own coordinate space (from the
// engine's table of controller inputs). The table order breaks ties in the
// label layout.

import { labelAnchor } from "./controllerInputs";

export const DRAWING_WIDTH = 488.5535;
export const DRAWING_HEIGHT = 383.2438;

export type DashboardButtonId =
  | "L1"
  | "L2"
  | "dpad"
  | "leftStick"
  | "select"
  | "R1"
  | "R2"
  | "north"
  | "east"
  | "south"
  | "west"
  | "rightStick"
  | "start";

export type Side = "left" | "right";

export interface DashboardButton {
  id: DashboardButtonId;
  side: Side;
  playstation: string;
  xbox: string;
  x: number;
  y: number;
}

const NAMES: readonly Omit<DashboardButton, "x" | "y">[] = [
  { id: "L1", side: "left", playstation: "L1", xbox: "LB" },
  { id: "L2", side: "left", playstation: "L2", xbox: "LT" },
  { id: "dpad", side: "left", playstation: "D-Pad", xbox: "D-Pad" },
  { id: "leftStick", side: "left", playstation: "L3", xbox: "LS" },
  { id: "select", side: "left", playstation: "Share", xbox: "View" },
  { id: "R1", side: "right", playstation: "R1", xbox: "RB" },
  { id: "R2", side: "right", playstation: "R2", xbox: "RT" },
  { id: "north", side: "right", playstation: "△", xbox: "Y" },
  { id: "east", side: "right", playstation: "○", xbox: "B" },
  { id: "south", side: "right", playstation: "✕", xbox: "A" },
  { id: "west", side: "right", playstation: "□", xbox: "X" },
  { id: "rightStick", side: "right", playstation: "R3", xbox: "RS" },
  { id: "start", side: "right", playstation: "Options", xbox: "Menu" },
];

// The anchors are the engine's (controller-inputs.json).
export const DASHBOARD_BUTTONS: readonly DashboardButton[] = NAMES.map((names) => ({
  ...names,
  ...labelAnchor(names.id),
}));

export function buttonById(id: DashboardButtonId): DashboardButton {
  return DASHBOARD_BUTTONS.find((button) => button.id === id)!;
}

/** "L1 / LB", or the single name where both families agree ("D-Pad"). */
export function keyCapText(button: DashboardButton): string {
  return button.playstation === button.xbox ? button.playstation : `${button.playstation} / ${button.xbox}`;
}
