import { describe, expect, it } from "vitest";
import type { KeyValueStore, PersistenceDeps } from "@/lib/persistedState";
import { FOLLOW_FOCUSED_TOOL_KEY, readFollowFocusedTool, writeFollowFocusedTool } from "@/settings/followSetting";

class MemoryStore implements KeyValueStore {
  values = new Map<string, unknown>();
  saves = 0;
  async get<T>(key: string) {
    return this.values.get(key) as T | undefined;
  }
  async set(key: string, value: unknown) {
    this.values.set(key, value);
  }
  async save() {
    this.saves += 1;
  }
}

function depsOver(store: MemoryStore): PersistenceDeps {
  const storage = { getItem: () => null, setItem: () => undefined, removeItem: () => undefined };
  return { openStore: async () => store, storage };
}

describe("the follow setting", () => {
  it.each([
    ["missing", undefined, true],
    ["true", true, true],
    ["false", false, false],
    ["the text false", "false", true],
    ["zero", 0, true],
  ])("reads %s as the backend does", async (_desc, stored, want) => {
    const store = new MemoryStore();
    if (stored !== undefined) store.values.set(FOLLOW_FOCUSED_TOOL_KEY, stored);
    expect(await readFollowFocusedTool(depsOver(store))).toBe(want);
  });

  it("stores a change as a boolean and saves it", async () => {
    const store = new MemoryStore();
    await writeFollowFocusedTool(false, depsOver(store));
    expect(store.values.get(FOLLOW_FOCUSED_TOOL_KEY)).toBe(false);
    expect(store.saves).toBeGreaterThan(0);
    expect(await readFollowFocusedTool(depsOver(store))).toBe(false);
  });
});
