import { describe, expect, it } from "vitest";
import { DRAWING_HEIGHT, DRAWING_WIDTH } from "./buttons";
import {
  DRAWING_SPAN_Y,
  DRAWING_TOP,
  drawingBox,
  LABEL_LAYOUT,
  spreadSlots,
  stageLayout,
  stagePoint,
  stageSize,
  toDrawing,
  WIDE_ASPECT,
} from "./layout";

describe("label layout", () => {
  it("spreads the default tables into the slots of the worked example", () => {
    const side = (s: string) => LABEL_LAYOUT.filter((p) => p.side === s);
    const right = side("right");
    expect(right.map((p) => p.id)).toEqual(["R2", "R1", "north", "start", "east", "west", "south", "rightStick"]);
    right.forEach((p, i) => expect(p.slot).toBeCloseTo(15 + 11 * i, 6));
    const left = side("left");
    expect(left.map((p) => p.id)).toEqual(["L2", "L1", "select", "dpad", "leftStick"]);
    left.forEach((p, i) => expect(p.slot).toBeCloseTo(25.6 + 11 * i, 1));
    expect(right.every((p) => p.railX === 73) && left.every((p) => p.railX === 27)).toBe(true);
  });

  it("clamps to the bottom, then the top, and centres a lone label", () => {
    expect(spreadSlots([90, 91])).toEqual([81, 92]);
    expect(spreadSlots([2, 3])).toEqual([8, 19]);
    // Too many labels to fit: the top wins.
    expect(spreadSlots([0, 0, 0, 0, 0, 0, 0, 0, 0, 0])[0]).toBe(8);
    expect(spreadSlots([70])).toEqual([50]);
  });

  it("maps drawing points onto the stage", () => {
    expect(stagePoint(0, 0)).toEqual({ x: 29, y: 20.72 });
    const corner = stagePoint(488.5535, 383.2438);
    expect(corner.x).toBeCloseTo(71, 9);
    expect(corner.y).toBeCloseTo(79.29, 9);
    const back = toDrawing(stagePoint(376, 194).x, stagePoint(376, 194).y);
    expect(back.x).toBeCloseTo(376, 9);
    expect(back.y).toBeCloseTo(194, 9);
  });
});

describe("stage size", () => {
  it.each([
    // area width, height -> stage width, height
    ["a large window: 16:9 as large as fits, no cap", 1616, 850, 1511.1, 850],
    ["a wide short area: 16:9 at the least height", 1096, 460, 817.8, 460],
    ["a narrow area: the whole width at the least height", 496, 460, 496, 460],
    ["a narrow tall area: the whole width, 16:9", 496, 700, 496, 460],
    ["the middle size: width-bound 16:9", 896, 570, 896, 504],
  ])("%s", (_what, areaWidth, areaHeight, width, height) => {
    const size = stageSize(areaWidth, areaHeight);
    expect(size.width).toBeCloseTo(width, 1);
    expect(size.height).toBeCloseTo(height, 1);
  });

  it("keeps the drawing's proportions on a taller stage and centres it", () => {
    expect(drawingBox(WIDE_ASPECT)).toEqual({ top: DRAWING_TOP, spanY: DRAWING_SPAN_Y });
    const square = drawingBox(1);
    // Width share 42 % of a square stage, in the drawing's own proportions.
    expect(square.spanY).toBeCloseTo((42 * DRAWING_HEIGHT) / DRAWING_WIDTH, 2);
    expect(square.top + square.spanY / 2).toBeCloseTo(50, 1);
  });

  it("spreads the labels of a square stage within it, each anchored on the centred drawing", () => {
    const layout = stageLayout(1);
    expect(layout.labels).toHaveLength(13);
    for (const place of layout.labels) {
      expect(place.slot).toBeGreaterThanOrEqual(8);
      expect(place.slot).toBeLessThanOrEqual(92);
      expect(place.anchorY).toBeGreaterThan(layout.box.top);
      expect(place.anchorY).toBeLessThan(layout.box.top + layout.box.spanY);
    }
  });
});
