import { describe, expect, it } from "vitest";
import { sameValue } from "@/lib/sameValue";

describe("sameValue", () => {
  it.each([
    ["members in another order", { a: 1, b: { c: [1, 2], d: null } }, { b: { d: null, c: [1, 2] }, a: 1 }, true],
    ["equal scalars", 0.5, 0.5, true],
    ["a changed nested value", { axes: { left_x: 0.1 } }, { axes: { left_x: 0.2 } }, false],
    ["a missing member", { a: 1, b: undefined }, { a: 1, c: undefined }, false],
    ["an extra member", { a: 1 }, { a: 1, b: 2 }, false],
    ["arrays of different lengths", [1], [1, 2], false],
    ["an array against an object", [], {}, false],
    ["null against an object", null, {}, false],
    ["a number against its text", 1, "1", false],
  ])("%s", (_desc, a, b, want) => {
    expect(sameValue(a, b)).toBe(want);
    expect(sameValue(b, a)).toBe(want);
  });
});
