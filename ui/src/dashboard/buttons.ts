// The dashboard's buttons: their ids, their names on the two common controller
// families and their anchors in the drawing's own coordinate space. The table
// order breaks ties in the label layout.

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

export const DASHBOARD_BUTTONS: readonly DashboardButton[] = [
  { id: "L1", side: "left", playstation: "L1", xbox: "LB", x: 114, y: 88 },
  { id: "L2", side: "left", playstation: "L2", xbox: "LT", x: 126, y: 32 },
  { id: "dpad", side: "left", playstation: "D-Pad", xbox: "D-Pad", x: 109, y: 162 },
  { id: "leftStick", side: "left", playstation: "L3", xbox: "LS", x: 182, y: 221 },
  { id: "select", side: "left", playstation: "Share", xbox: "View", x: 209, y: 152 },
  { id: "R1", side: "right", playstation: "R1", xbox: "RB", x: 375, y: 88 },
  { id: "R2", side: "right", playstation: "R2", xbox: "RT", x: 358, y: 32 },
  { id: "north", side: "right", playstation: "△", xbox: "Y", x: 376, y: 133 },
  { id: "east", side: "right", playstation: "○", xbox: "B", x: 407, y: 163 },
  { id: "south", side: "right", playstation: "✕", xbox: "A", x: 376, y: 194 },
  { id: "west", side: "right", playstation: "□", xbox: "X", x: 345, y: 163 },
  { id: "rightStick", side: "right", playstation: "R3", xbox: "RS", x: 307, y: 221 },
  { id: "start", side: "right", playstation: "Options", xbox: "Menu", x: 280, y: 152 },
];

export function buttonById(id: DashboardButtonId): DashboardButton {
  return DASHBOARD_BUTTONS.find((button) => button.id === id)!;
}

/** "L1 / LB", or the single name where both families agree ("D-Pad"). */
export function keyCapText(button: DashboardButton): string {
  return button.playstation === button.xbox ? button.playstation : `${button.playstation} / ${button.xbox}`;
}
