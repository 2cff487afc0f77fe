import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("@/lib/bridge", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
vi.mock("@/lib/usage", () => ({ recordUsageEvent: () => undefined }));
vi.mock("@/lib/logger", () => ({ logger: { error: () => undefined } }));

const { adapterStore, FOCUS_REREAD_GAP_MS, readAdapterStatuses, readAdapterStatusesIfStale, runAdapterOperation } =
  await import("./adapterStore");

beforeEach(() => {
  invoke.mockReset();
  adapterStore.set({ statuses: [], loading: false, inProgress: null, error: null, errorProfile: null });
});

describe("where an adapter error is shown", () => {
  it.each([
    ["a failed install belongs to its card", ["install", "Permission denied"], "claude"],
    ["a failed read belongs above the cards", ["read", "Cannot read"], null],
  ] as const)("%s", async (_what, [step, text], profile) => {
    invoke.mockImplementation(async (command: string) => {
      if (step === "read" || command !== "get_tool_adapter_statuses") throw text;
      return [];
    });
    if (step === "install") await runAdapterOperation("install", "claude");
    else await readAdapterStatuses();
    expect(adapterStore.get()).toMatchObject({ error: text, errorProfile: profile, inProgress: null });
  });

  it("clears a card's error when the next operation starts", async () => {
    invoke.mockRejectedValueOnce("Permission denied").mockResolvedValue([]);
    await runAdapterOperation("install", "gemini");
    expect(adapterStore.get().errorProfile).toBe("gemini");
    await runAdapterOperation("install", "gemini");
    expect(adapterStore.get()).toMatchObject({ error: null, errorProfile: null });
  });
});

describe("reading the statuses again on focus", () => {
  it("reads at most once per quiet spell, counting every read", async () => {
    vi.useFakeTimers();
    try {
      invoke.mockResolvedValue([]);
      const reads = () => invoke.mock.calls.filter(([command]) => command === "get_tool_adapter_statuses").length;
      await readAdapterStatuses(); // at start, or on opening Settings
      await readAdapterStatusesIfStale();
      expect(reads()).toBe(1);
      await vi.advanceTimersByTimeAsync(FOCUS_REREAD_GAP_MS - 1);
      await readAdapterStatusesIfStale();
      expect(reads()).toBe(1);
      await vi.advanceTimersByTimeAsync(1);
      await readAdapterStatusesIfStale();
      expect(reads()).toBe(2);
      await readAdapterStatusesIfStale();
      expect(reads()).toBe(2);
    } finally {
      vi.useRealTimers();
    }
  });
});
