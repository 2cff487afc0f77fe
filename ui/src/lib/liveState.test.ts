// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as bridge from "@/lib/bridge";
import { CONTROLLER_STATE_EVENT, controllerStore, startLivePolling, windowContextStore } from "@/lib/liveState";
import { logger } from "@/lib/logger";
import { NO_CONTROLLER, UNKNOWN_WINDOW } from "@/lib/records";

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

describe("the controller state the shell's extension pushes", () => {
  // A page whose visibility the test sets.
  function fakePage() {
    let hidden = false;
    const listeners = new Set<() => void>();
    return {
      isHidden: () => hidden,
      onVisibilityChange(listener: () => void) {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      setHidden(value: boolean) {
        hidden = value;
        listeners.forEach((listener) => listener());
      },
    };
  }

  const push = (text: string) => window.dispatchEvent(new CustomEvent(CONTROLLER_STATE_EVENT, { detail: text }));

  afterEach(() => {
    delete window.__KESTRELON_LIVE__;
    vi.restoreAllMocks();
  });

  it("reads the record once at the start, parses each changed text once and polls nothing", async () => {
    const first = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "Published pad" });
    const second = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "Published pad", layer_active: true });
    const reads = vi.fn(() => first);
    window.__KESTRELON_LIVE__ = { controllerState: reads };
    const invoke = vi.spyOn(bridge, "invoke").mockImplementation(async (command) => {
      if (command === "get_controller_state") return { ...NO_CONTROLLER, name: "Bridge pad" };
      return new Promise(() => {}); // the window context: not answered here
    });
    const parse = vi.spyOn(JSON, "parse");
    const seen: string[] = [];
    const unsubscribe = controllerStore.subscribe(() => {
      const state = controllerStore.get();
      seen.push(`${state.name}${state.layer_active ? " (layer)" : ""}`);
    });
    const stop = startLivePolling(fakePage());
    await vi.advanceTimersByTimeAsync(16 * 10);
    expect(reads).toHaveBeenCalledTimes(1);
    push(first);
    push(second);
    push(second);
    await vi.advanceTimersByTimeAsync(16 * 10);
    // An empty text (a record too long to share) asks the bridge once.
    reads.mockReturnValue("");
    push("");
    await vi.advanceTimersByTimeAsync(16 * 10);
    stop();
    push(first);
    unsubscribe();
    expect(seen).toEqual(["Published pad", "Published pad (layer)", "Bridge pad"]);
    expect(parse.mock.calls.map(([text]) => text)).toEqual([first, second]);
    expect(invoke.mock.calls.filter(([command]) => command === "get_controller_state")).toHaveLength(1);
    expect(reads).toHaveBeenCalledTimes(2);
  });

  it("keeps the last record and reports the failure when a pushed text is not JSON", async () => {
    const good = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "Good pad" });
    window.__KESTRELON_LIVE__ = { controllerState: () => good };
    vi.spyOn(bridge, "invoke").mockImplementation(() => new Promise(() => {}));
    const errors: unknown[][] = [];
    vi.spyOn(logger, "error").mockImplementation((...args) => void errors.push(args));
    const stop = startLivePolling(fakePage());
    push("{broken");
    push("{broken too");
    stop();
    expect(controllerStore.get().name).toBe("Good pad");
    expect(errors.filter(([text]) => text === "Failed to get controller state:")).toHaveLength(2);
  });

  it("reads the latest record again when the page shows after being hidden", async () => {
    let text = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "Before" });
    window.__KESTRELON_LIVE__ = { controllerState: () => text };
    vi.spyOn(bridge, "invoke").mockImplementation(() => new Promise(() => {}));
    const page = fakePage();
    const stop = startLivePolling(page);
    expect(controllerStore.get().name).toBe("Before");
    page.setHidden(true);
    // Changed while hidden: the frame that would deliver it is not drawn.
    text = JSON.stringify({ ...NO_CONTROLLER, connected: true, name: "While hidden" });
    expect(controllerStore.get().name).toBe("Before");
    page.setHidden(false);
    stop();
    expect(controllerStore.get().name).toBe("While hidden");
  });
});

describe("the window context", () => {
  const editor = { ...UNKNOWN_WINDOW, app_name: "Visual Studio Code", window_title: "main.rs - Code" };
  const terminal = { ...UNKNOWN_WINDOW, app_name: "Terminal", window_title: "~ - bash" };

  // The shell's internals as its start-of-document script sets them up, and
  // its message handler, which answers the event subscriptions.
  function fakeShell(pushed: boolean) {
    const listeners = new Map<string, Set<(payload: unknown) => void>>();
    window.webkit = { messageHandlers: { kestrelon: { postMessage: async () => ({ ok: true, value: 1 }) } } };
    window.__KESTRELON__ = {
      os: {
        platform: "linux",
        os_type: "linux",
        family: "unix",
        version: "",
        locale: null,
        exe_extension: "",
        window_context_pushed: pushed,
      },
      listeners,
      emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload)),
    };
  }

  afterEach(() => {
    delete window.__KESTRELON__;
    delete window.webkit;
    vi.restoreAllMocks();
  });

  it("is read once and then follows the shell's events, without polling", async () => {
    fakeShell(true);
    const invoke = vi.spyOn(bridge, "invoke").mockImplementation(async (command) => {
      if (command === "get_window_context") return editor;
      return new Promise(() => {}); // the controller: not answered here
    });
    const stop = startLivePolling();
    await vi.advanceTimersByTimeAsync(2000);
    expect(windowContextStore.get()).toEqual(editor);
    window.__KESTRELON__!.emit("window-context", terminal);
    expect(windowContextStore.get()).toEqual(terminal);
    await vi.advanceTimersByTimeAsync(2000);
    stop();
    window.__KESTRELON__!.emit("window-context", editor);
    expect(windowContextStore.get()).toEqual(terminal);
    expect(invoke.mock.calls.filter(([command]) => command === "get_window_context")).toHaveLength(1);
  });

  it("is polled every 500 ms where the shell cannot tell of focus changes", async () => {
    fakeShell(false);
    const invoke = vi.spyOn(bridge, "invoke").mockImplementation(async (command) => {
      if (command === "get_window_context") return editor;
      return new Promise(() => {});
    });
    const stop = startLivePolling();
    await vi.advanceTimersByTimeAsync(2000);
    stop();
    expect(invoke.mock.calls.filter(([command]) => command === "get_window_context")).toHaveLength(4);
  });
});
