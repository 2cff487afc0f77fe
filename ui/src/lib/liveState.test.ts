import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "@/lib/bridge";
import { controllerStore, startLivePolling } from "@/lib/liveState";
import { logger } from "@/lib/logger";
import { NO_CONTROLLER } from "@/lib/records";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the controller-state poll", () => {
  it("notifies only when the record changes and keeps the last one when a call fails", async () => {
    const connected = { ...NO_CONTROLLER, connected: true, name: "Pad" };
    const answers = [connected, { ...connected }, { ...connected }, "fail", { ...connected, layer_active: true }];
    const errors: unknown[][] = [];
    vi.spyOn(logger, "error").mockImplementation((...args) => void errors.push(args));
    vi.spyOn(bridge, "invoke").mockImplementation(async (command) => {
      if (command !== "get_controller_state") throw "not polled here";
      const answer = answers.shift() ?? "fail";
      if (answer === "fail") throw "poll failed";
      return structuredClone(answer);
    });
    const changes: boolean[] = [];
    const unsubscribe = controllerStore.subscribe(() => changes.push(controllerStore.get().layer_active));
    const stop = startLivePolling();
    await vi.advanceTimersByTimeAsync(16 * 5);
    stop();
    unsubscribe();
    expect(changes).toEqual([false, true]);
    expect(controllerStore.get()).toMatchObject({ connected: true, layer_active: true });
    expect(errors.filter(([text]) => text === "Failed to get controller state:")).toHaveLength(1);
  });
});
