import { describe, expect, it } from "vitest";
import { menuKey, menuPosition } from "@/profiles/pickerRules";

describe("menuKey", () => {
  const cases: { desc: string; key: string; current: number; want: ReturnType<typeof menuKey> }[] = [
    { desc: "Down moves on", key: "ArrowDown", current: 1, want: { focus: 2 } },
    { desc: "Down on the last item wraps to the first", key: "ArrowDown", current: 3, want: { focus: 0 } },
    { desc: "Up on the first item wraps to the last", key: "ArrowUp", current: 0, want: { focus: 3 } },
    { desc: "Up moves back", key: "ArrowUp", current: 2, want: { focus: 1 } },
    { desc: "Home goes to the first", key: "Home", current: 2, want: { focus: 0 } },
    { desc: "End goes to the last", key: "End", current: 0, want: { focus: 3 } },
    { desc: "Escape closes", key: "Escape", current: 2, want: { close: true } },
    { desc: "other keys are not the menu's", key: "a", current: 2, want: null },
  ];
  it.each(cases)("$desc", ({ key, current, want }) => {
    expect(menuKey(key, current, 4)).toEqual(want);
  });
});

describe("menuPosition", () => {
  it("puts the menu 8 px under the button, right-aligned with it", () => {
    expect(menuPosition({ bottom: 52, right: 1100 }, 1200)).toEqual({ top: 60, right: 100 });
  });
  it("keeps at least 8 px to the window's right edge", () => {
    expect(menuPosition({ bottom: 52, right: 1197 }, 1200)).toEqual({ top: 60, right: 8 });
    expect(menuPosition({ bottom: 52, right: 1300 }, 1200)).toEqual({ top: 60, right: 8 });
  });
});
