import { describe, expect, it } from "vitest";
import { armLockHint, LOCK_HINT_KEY } from "./lockHint";

function memoryStorage(initial?: string) {
  const items = new Map<string, string>(initial === undefined ? [] : [[LOCK_HINT_KEY, initial]]);
  return {
    items,
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  };
}

describe("lock hint counter", () => {
  it.each([
    [undefined, true, "1"],
    ["0", true, "1"],
    ["2", true, "3"],
    ["3", false, "3"],
    ["17", false, "17"],
    ["many", true, "1"],
    ["", true, "1"],
  ])("stored %j: armed %s, then %j", (stored, armed, after) => {
    const storage = memoryStorage(stored);
    expect(armLockHint(storage)).toBe(armed);
    expect(storage.items.get(LOCK_HINT_KEY)).toBe(after);
  });

  it("is shown on the first three starts only", () => {
    const storage = memoryStorage();
    expect([1, 2, 3, 4, 5].map(() => armLockHint(storage))).toEqual([true, true, true, false, false]);
  });

  it("is armed when web storage fails", () => {
    const broken = {
      getItem: () => {
        throw new Error("SecurityError");
      },
      setItem: () => undefined,
    };
    expect(armLockHint(broken)).toBe(true);
  });
});
