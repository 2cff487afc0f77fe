import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("@/lib/bridge", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
vi.mock("@/lib/usage", () => ({ recordUsageEvent: () => undefined }));
vi.mock("@/lib/logger", () => ({ logger: { error: () => undefined } }));

const { adapterStore, readAdapterStatuses, runAdapterOperation } = await import("./adapterStore");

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
