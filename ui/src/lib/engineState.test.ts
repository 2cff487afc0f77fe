import { beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "@/lib/bridge";
import {
  DEFAULT_ENGINE_STATE,
  engineStore,
  normaliseEngineState,
  readEngineState,
  toggleMapping,
} from "@/lib/engineState";
import { logger } from "@/lib/logger";

beforeEach(() => engineStore.set({ state: DEFAULT_ENGINE_STATE, ready: false, lastError: null }));

describe("normaliseEngineState", () => {
  it("reads profile ids it does not know as claude", () => {
    const state = normaliseEngineState({
      enabled: false,
      activeProfile: "cursor" as never,
      availableProfiles: ["gemini", "vim"] as never,
      terminalVariant: "bash",
      activeAdapterMode: "optimized",
    });
    expect(state).toEqual({
      enabled: false,
      activeProfile: "claude",
      availableProfiles: ["gemini", "claude"],
      terminalVariant: "bash",
      activeAdapterMode: "optimized",
    });
  });
});

describe("the mapping switch", () => {
  it("toggles the last state received, not the state at the time it was drawn", async () => {
    const sent: unknown[] = [];
    const answers: ((value: unknown) => void)[] = [];
    vi.spyOn(bridge, "invoke").mockImplementation((_command, args) => {
      sent.push(args);
      return new Promise((resolve) => answers.push(resolve));
    });
    const first = toggleMapping();
    const second = toggleMapping();
    expect(sent).toEqual([{ enabled: false }, { enabled: false }]);
    answers[0]({ ...DEFAULT_ENGINE_STATE, enabled: false });
    await first;
    void toggleMapping();
    expect(sent[2]).toEqual({ enabled: true });
    answers[1]({ ...DEFAULT_ENGINE_STATE, enabled: false });
    await second;
  });

  it("keeps the copy on a failure and records the error until the next success", async () => {
    const errors: unknown[][] = [];
    vi.spyOn(logger, "error").mockImplementation((...args) => void errors.push(args));
    vi.spyOn(bridge, "invoke")
      .mockRejectedValueOnce("engine gone")
      .mockResolvedValueOnce({ ...DEFAULT_ENGINE_STATE, enabled: false });
    await toggleMapping();
    expect(engineStore.get()).toMatchObject({ state: { enabled: true }, lastError: "engine gone" });
    expect(errors).toEqual([["🎮 Failed to set engine enabled:", "engine gone"]]);
    await toggleMapping();
    expect(engineStore.get()).toMatchObject({ state: { enabled: false }, lastError: null });
  });

  it("marks the copy ready once the first read ends, even when it fails", async () => {
    vi.spyOn(logger, "error").mockImplementation(() => undefined);
    vi.spyOn(bridge, "invoke").mockRejectedValueOnce("no engine");
    await readEngineState();
    expect(engineStore.get()).toMatchObject({ ready: true, lastError: "no engine" });
  });
});
