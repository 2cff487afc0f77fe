import { DASHBOARD_BUTTONS, DRAWING_HEIGHT, DRAWING_WIDTH, type DashboardButtonId, type Side } from "./buttons";

// Where the drawing sits on the 16:9 stage and where each label goes. All
// values are percentages of the stage's width (x) or height (y).

export const DRAWING_LEFT = 29;
export const DRAWING_SPAN_X = 42;
export const DRAWING_TOP = 20.72;
export const DRAWING_SPAN_Y = 58.57;
export const RAIL_WIDTH = 27;

const SLOT_GAP = 11;
const SLOT_MAX = 92;
const SLOT_MIN = 8;

export function stagePoint(x: number, y: number): { x: number; y: number } {
  return {
    x: DRAWING_LEFT + (x / DRAWING_WIDTH) * DRAWING_SPAN_X,
    y: DRAWING_TOP + (y / DRAWING_HEIGHT) * DRAWING_SPAN_Y,
  };
}

/** The inverse of stagePoint: a stage point in the drawing's own units. */
export function toDrawing(xPercent: number, yPercent: number): { x: number; y: number } {
  return {
    x: ((xPercent - DRAWING_LEFT) / DRAWING_SPAN_X) * DRAWING_WIDTH,
    y: ((yPercent - DRAWING_TOP) / DRAWING_SPAN_Y) * DRAWING_HEIGHT,
  };
}

/**
 * Spreads anchor heights (already sorted ascending) into label slots at least
 * SLOT_GAP apart, shifted back inside [SLOT_MIN, SLOT_MAX]; one label sits at 50.
 */
export function spreadSlots(sorted: readonly number[]): number[] {
  if (sorted.length === 1) return [50];
  const slots = [...sorted];
  for (let i = 1; i < slots.length; i++) slots[i] = Math.max(slots[i], slots[i - 1] + SLOT_GAP);
  const excess = slots[slots.length - 1] - SLOT_MAX;
  if (excess > 0) for (let i = 0; i < slots.length; i++) slots[i] -= excess;
  const shortfall = SLOT_MIN - slots[0];
  if (shortfall > 0) for (let i = 0; i < slots.length; i++) slots[i] += shortfall;
  return slots;
}

export interface PlacedLabel {
  id: DashboardButtonId;
  side: Side;
  slot: number;
  /** Where the leader line starts: the rail's inner edge. */
  railX: number;
  anchorX: number;
  anchorY: number;
}

function layoutSide(side: Side): PlacedLabel[] {
  const buttons = DASHBOARD_BUTTONS.map((button) => ({ button, anchor: stagePoint(button.x, button.y) }))
    .filter(({ button }) => button.side === side)
    // Array.prototype.sort is stable, so equal heights keep table order.
    .sort((a, b) => a.anchor.y - b.anchor.y);
  const slots = spreadSlots(buttons.map(({ anchor }) => anchor.y));
  return buttons.map(({ button, anchor }, i) => ({
    id: button.id,
    side,
    slot: slots[i],
    railX: side === "left" ? RAIL_WIDTH : 100 - RAIL_WIDTH,
    anchorX: anchor.x,
    anchorY: anchor.y,
  }));
}

/** The placement depends only on the button table, so it is computed once. */
export const LABEL_LAYOUT: readonly PlacedLabel[] = [...layoutSide("left"), ...layoutSide("right")];
