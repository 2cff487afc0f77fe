import { DASHBOARD_BUTTONS, DRAWING_HEIGHT, DRAWING_WIDTH, type DashboardButtonId, type Side } from "./buttons";

// Where the drawing sits on the stage and where each label goes. All values
// are percentages of the stage's width (x) or height (y). The stage is 16:9
// when the window gives it room; a short or narrow window gets a taller stage
// (at least MIN_STAGE_HEIGHT px, scrolled), because eight labels with their
// hints need that much height whatever the width.

export const WIDE_ASPECT = 16 / 9;
export const DRAWING_LEFT = 29;
export const DRAWING_SPAN_X = 42;
export const DRAWING_TOP = 20.72;
export const DRAWING_SPAN_Y = 58.57;
export const RAIL_WIDTH = 27;
export const MIN_STAGE_HEIGHT = 460;

const SLOT_GAP = 11;
const SLOT_MAX = 92;
const SLOT_MIN = 8;

/** The drawing's vertical place on a stage of the given aspect (width / height). */
export interface DrawingBox {
  top: number;
  spanY: number;
}

const WIDE_BOX: DrawingBox = { top: DRAWING_TOP, spanY: DRAWING_SPAN_Y };

/** The drawing keeps its own proportions and its width share; a taller stage centres it. */
export function drawingBox(aspect: number): DrawingBox {
  if (aspect === WIDE_ASPECT) return WIDE_BOX;
  const spanY = DRAWING_SPAN_Y * (aspect / WIDE_ASPECT);
  return { top: DRAWING_TOP + (DRAWING_SPAN_Y - spanY) / 2, spanY };
}

/**
 * The stage's pixel size in an area of the given size: 16:9 and as large as
 * fits, unless that is shorter than MIN_STAGE_HEIGHT, in which case the stage
 * takes the width and that height (the area is never shorter than it).
 */
export function stageSize(areaWidth: number, areaHeight: number): { width: number; height: number } {
  const width = Math.min(areaWidth, areaHeight * WIDE_ASPECT);
  const height = Math.min(Math.max(areaHeight, MIN_STAGE_HEIGHT), Math.max(width / WIDE_ASPECT, MIN_STAGE_HEIGHT));
  return { width, height };
}

export function stagePoint(x: number, y: number, box: DrawingBox = WIDE_BOX): { x: number; y: number } {
  return {
    x: DRAWING_LEFT + (x / DRAWING_WIDTH) * DRAWING_SPAN_X,
    y: box.top + (y / DRAWING_HEIGHT) * box.spanY,
  };
}

/** The inverse of stagePoint: a stage point in the drawing's own units. */
export function toDrawing(xPercent: number, yPercent: number, box: DrawingBox = WIDE_BOX): { x: number; y: number } {
  return {
    x: ((xPercent - DRAWING_LEFT) / DRAWING_SPAN_X) * DRAWING_WIDTH,
    y: ((yPercent - box.top) / box.spanY) * DRAWING_HEIGHT,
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

function layoutSide(side: Side, box: DrawingBox): PlacedLabel[] {
  const buttons = DASHBOARD_BUTTONS.map((button) => ({ button, anchor: stagePoint(button.x, button.y, box) }))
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

export interface StageLayout {
  aspect: number;
  box: DrawingBox;
  labels: readonly PlacedLabel[];
}

/** The placement depends only on the button table and the stage's aspect. */
export function stageLayout(aspect: number): StageLayout {
  const box = drawingBox(aspect);
  return { aspect, box, labels: [...layoutSide("left", box), ...layoutSide("right", box)] };
}

export const WIDE_LAYOUT = stageLayout(WIDE_ASPECT);
export const LABEL_LAYOUT: readonly PlacedLabel[] = WIDE_LAYOUT.labels;
