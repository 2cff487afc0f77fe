import { describe, expect, it } from "vitest";
import { LABEL_LAYOUT, spreadSlots, stagePoint, toDrawing } from "./layout";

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
