// @vitest-environment jsdom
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
    // Equal records whose members come in another order count as unchanged.
    const reordered = Object.fromEntries(Object.entries(connected).reverse());
    const answers = [connected, reordered, { ...connected }, "fail", { ...connected, layer_active: true }];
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

describe("the controller-state poll through the shell's published text", () => {
  afterEach(() => {
    delete window.__KESTRELON_LIVE__;
    vi.restoreAllMocks();
  });

  it("parses each changed text once, skips an equal text and asks the bridge while no text is published", async () => {
    const first = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "Published pad" });
    const second = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "Published pad", layer_active: true });
    const texts: (string | null)[] = [first, first, first, second, second, null];
    window.__KESTRELON_LIVE__ = { controllerState: () => texts.shift() ?? null };
    const invoke = vi.spyOn(bridge, "invoke").mockImplementation(async (command) => {
      if (command !== "get_controller_state") throw "not polled here";
      return { ...NO_CONTROLLER, name: "Bridge pad" };
    });
    const parse = vi.spyOn(JSON, "parse");
    const seen: string[] = [];
    const unsubscribe = controllerStore.subscribe(() => {
      const state = controllerStore.get();
      seen.push(`${state.name}${state.layer_active ? " (layer)" : ""}`);
    });
    const stop = startLivePolling();
    await vi.advanceTimersByTimeAsync(16 * 6);
    stop();
    unsubscribe();
    expect(seen).toEqual(["Published pad", "Published pad (layer)", "Bridge pad"]);
    expect(parse.mock.calls.map(([text]) => text)).toEqual([first, second]);
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it("keeps the last record and reports the failure when the published text is not JSON", async () => {
    const good = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "Good pad" });
    const texts = [good, "{broken"];
    window.__KESTRELON_LIVE__ = { controllerState: () => texts.shift() ?? "{broken" };
    const errors: unknown[][] = [];
    vi.spyOn(logger, "error").mockImplementation((...args) => void errors.push(args));
    const stop = startLivePolling();
    await vi.advanceTimersByTimeAsync(16 * 3);
    stop();
    expect(controllerStore.get().name).toBe("Good pad");
    expect(errors.filter(([text]) => text === "Failed to get controller state:")).toHaveLength(2);
  });
});
