import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  applyDictationMessage,
  capabilityMessage,
  COMING_SOON_MESSAGE,
  DENIED_TEXT,
  dictationCapability,
  INITIAL_DICTATION_STATE,
  UNAVAILABLE_MESSAGE,
  type DictationState,
} from "./dictationState";
import { DictationSession, STOP_DEADLINE_MS } from "./dictationSession";
import { INJECT_FAILURE_TEXT, TextTyper } from "./textTyper";
import { handleUtterance } from "./utteranceHandler";
import { logger } from "@/lib/logger";

const heard: DictationState = {
  ...INITIAL_DICTATION_STATE,
  capable: true,
  permission: "granted",
  listening: true,
  speaking: true,
  finalText: "",
  interimText: "fix the",
};

describe("capability message", () => {
  it.each([
    [false, "prompt", "unsupported", COMING_SOON_MESSAGE],
    [false, "granted", "unsupported", COMING_SOON_MESSAGE],
    [true, "unsupported", "unsupported", UNAVAILABLE_MESSAGE],
    [true, "prompt", "supported", null],
    [true, "denied", "supported", null],
  ] as const)("capable %s, permission %s: %s", (capable, permission, capability, message) => {
    const state = { ...INITIAL_DICTATION_STATE, capable, permission };
    expect(dictationCapability(state)).toBe(capability);
    expect(capabilityMessage(state)).toBe(message);
  });

  it.each([
    [
      "No sound server for the microphone: Connection refused",
      "No sound server for the microphone: Connection refused.",
    ],
    ["The speech model is missing.", "The speech model is missing."],
  ])("names the backend's reason %j when it cannot dictate", (reason, sentence) => {
    const state = { ...INITIAL_DICTATION_STATE, capable: false, unavailableReason: reason };
    expect(capabilityMessage(state)).toBe(`Voice dictation is unavailable: ${sentence} Gamepad mappings work now.`);
    expect(capabilityMessage({ ...state, capable: true, permission: "unsupported" })).toBe(UNAVAILABLE_MESSAGE);
  });
});

describe("dictation:message", () => {
  const cases: {
    desc: string;
    from: DictationState;
    payload: unknown;
    want: Partial<DictationState>;
    settle: string | null;
  }[] = [
    {
      desc: "status listening grants permission and clears the error",
      from: { ...INITIAL_DICTATION_STATE, capable: true, error: "old" },
      payload: '{"type":"status","state":"listening"}',
      want: { permission: "granted", listening: true, error: null },
      settle: null,
    },
    {
      desc: "status stopped answers with the interim text when no final text exists",
      from: heard,
      payload: '{"type":"status","state":"stopped"}',
      want: { listening: false, speaking: false, interimText: "fix the" },
      settle: "fix the",
    },
    {
      desc: "status stopped prefers the final text",
      from: { ...heard, finalText: "fix the bug" },
      payload: '{"type":"status","state":"stopped"}',
      want: { listening: false, speaking: false },
      settle: "fix the bug",
    },
    {
      desc: "status denied",
      from: heard,
      payload: '{"type":"status","state":"denied"}',
      want: { permission: "denied", listening: false, speaking: false, error: DENIED_TEXT },
      settle: "fix the",
    },
    {
      desc: "status unavailable answers with nothing",
      from: heard,
      payload: '{"type":"status","state":"unavailable"}',
      want: { permission: "unsupported", listening: false, speaking: false },
      settle: "",
    },
    {
      desc: "partial replaces the interim text",
      from: { ...heard, speaking: false },
      payload: '{"type":"partial","text":"fix the bug"}',
      want: { interimText: "fix the bug", speaking: true },
      settle: null,
    },
    {
      desc: "partial without text",
      from: heard,
      payload: '{"type":"partial"}',
      want: { interimText: "", speaking: true },
      settle: null,
    },
    {
      desc: "final ends the utterance",
      from: heard,
      payload: '{"type":"final","text":"fix the bug"}',
      want: { finalText: "fix the bug", interimText: "", speaking: false, listening: false },
      settle: "fix the bug",
    },
    {
      desc: "final without text",
      from: heard,
      payload: '{"type":"final"}',
      want: { finalText: "", interimText: "", speaking: false, listening: false },
      settle: "",
    },
    {
      desc: "error with a message",
      from: heard,
      payload: '{"type":"error","message":"no microphone"}',
      want: { error: "no microphone", listening: true },
      settle: null,
    },
    {
      desc: "error without a message",
      from: heard,
      payload: '{"type":"error"}',
      want: { error: "Dictation error" },
      settle: null,
    },
    { desc: "not JSON is ignored", from: heard, payload: "{type:", want: heard, settle: null },
    { desc: "an unknown type is ignored", from: heard, payload: '{"type":"volume"}', want: heard, settle: null },
    {
      desc: "an unknown status is ignored",
      from: heard,
      payload: '{"type":"status","state":"paused"}',
      want: heard,
      settle: null,
    },
    { desc: "a JSON array is ignored", from: heard, payload: "[1]", want: heard, settle: null },
  ];

  it.each(cases)("$desc", ({ from, payload, want, settle }) => {
    const outcome = applyDictationMessage(from, payload);
    expect(outcome.state).toEqual({ ...from, ...want });
    expect(outcome.settle).toBe(settle);
  });
});

function fakeBackend(capable: unknown = true, reason: unknown = new Error("not granted")) {
  let handler: ((payload: unknown) => void) | null = null;
  const unlisten = vi.fn();
  const invoke = vi.fn(async (command: string) => {
    if (command === "dictation_capability") {
      if (capable instanceof Error) throw capable;
      return capable;
    }
    if (command === "plugin:dictation|capability") {
      if (reason instanceof Error) throw reason;
      return reason;
    }
    return null;
  });
  const listen = vi.fn(async (_event: string, h: (payload: unknown) => void) => {
    handler = h;
    return unlisten;
  });
  return { invoke, listen, unlisten, emit: (payload: unknown) => handler?.(payload) };
}

describe("dictation session", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("takes the capability from the backend; a failed call means not capable", async () => {
    for (const [answer, capable] of [
      [true, true],
      [false, false],
      ["yes", false],
      [new Error("boom"), false],
    ] as const) {
      const backend = fakeBackend(answer);
      const session = new DictationSession(backend);
      await session.start();
      expect(session.getState().capable).toBe(capable);
      expect(backend.listen).toHaveBeenCalledWith("dictation:message", expect.any(Function));
    }
  });

  it("asks why only when not capable, and keeps no reason from a failed or empty answer", async () => {
    for (const [capable, answer, reason] of [
      [false, { available: false, reason: " No sound server " }, "No sound server"],
      [false, { available: false, reason: "" }, null],
      [false, "nonsense", null],
      [false, new Error("Not allowed"), null],
      [true, { available: false, reason: "stale" }, null],
    ] as const) {
      const backend = fakeBackend(capable, answer);
      const session = new DictationSession(backend);
      await session.start();
      expect(session.getState().unavailableReason).toBe(reason);
      expect(backend.invoke.mock.calls.some(([command]) => command === "plugin:dictation|capability")).toBe(!capable);
    }
  });

  it("answers a stop request at the 4000 ms deadline with what was recognised, and a later final changes only the text", async () => {
    const backend = fakeBackend();
    const session = new DictationSession(backend);
    await session.start();
    await session.startListening();
    backend.emit('{"type":"partial","text":"half a sentence"}');
    const utterance = vi.fn();
    session.stopListening().then(utterance);
    expect(backend.invoke).toHaveBeenCalledWith("stop_dictation");
    await vi.advanceTimersByTimeAsync(STOP_DEADLINE_MS - 1);
    expect(utterance).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(utterance).toHaveBeenCalledWith("half a sentence");
    expect(session.pendingStopCount).toBe(0);

    backend.emit('{"type":"final","text":"half a sentence, whole"}');
    await vi.runAllTimersAsync();
    expect(utterance).toHaveBeenCalledTimes(1);
    expect(session.getState().finalText).toBe("half a sentence, whole");
  });

  it("settles several pending stop requests with one message and cancels their deadlines", async () => {
    const backend = fakeBackend();
    const session = new DictationSession(backend);
    await session.start();
    const first = session.stopListening();
    await vi.advanceTimersByTimeAsync(1000);
    const second = session.stopListening();
    expect(session.pendingStopCount).toBe(2);
    backend.emit('{"type":"final","text":"ship it"}');
    await expect(Promise.all([first, second])).resolves.toEqual(["ship it", "ship it"]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("keeps a stop request waiting when stop_dictation fails, and shows the failure", async () => {
    const backend = fakeBackend();
    backend.invoke.mockImplementation(async (command: string) => {
      if (command === "stop_dictation") throw "No capture is running";
      return true;
    });
    const session = new DictationSession(backend);
    await session.start();
    const utterance = session.stopListening();
    await vi.advanceTimersByTimeAsync(0);
    expect(session.getState().error).toBe("No capture is running");
    expect(session.pendingStopCount).toBe(1);
    backend.emit('{"type":"status","state":"stopped"}');
    await expect(utterance).resolves.toBe("");
  });

  it.each([
    ["start_dictation", "", "Failed to start dictation"],
    ["start_dictation", "Microphone busy", "Microphone busy"],
    ["stop_dictation", new Error(""), "Failed to stop dictation"],
  ] as const)("%s failing with %j shows %j", async (failing, failure, shown) => {
    const backend = fakeBackend();
    backend.invoke.mockImplementation(async (command: string) => {
      if (command === failing) throw failure;
      return true;
    });
    const session = new DictationSession(backend);
    await session.start();
    if (failing === "start_dictation") await session.startListening();
    else session.stopListening();
    await vi.advanceTimersByTimeAsync(0);
    expect(session.getState().error).toBe(shown);
  });

  it("start listening clears the last utterance and error first", async () => {
    const backend = fakeBackend();
    const session = new DictationSession(backend);
    await session.start();
    backend.emit('{"type":"final","text":"old"}');
    backend.emit('{"type":"error","message":"old error"}');
    await session.startListening();
    expect(session.getState()).toMatchObject({ finalText: "", interimText: "", error: null });
    expect(backend.invoke).toHaveBeenCalledWith("start_dictation");
  });

  it("does nothing with the backend while not capable", async () => {
    const backend = fakeBackend(false);
    const session = new DictationSession(backend);
    await session.start();
    await session.startListening();
    await expect(session.stopListening()).resolves.toBe("");
    await expect(session.requestPermission()).resolves.toBe("unsupported");
    expect(backend.invoke.mock.calls.map(([command]) => command)).toEqual([
      "dictation_capability",
      "plugin:dictation|capability",
    ]);
  });

  it("requests permission by starting and stopping, ignoring failures", async () => {
    const backend = fakeBackend();
    const session = new DictationSession(backend);
    await session.start();
    backend.invoke.mockRejectedValue("denied");
    await session.requestPermission();
    expect(backend.invoke.mock.calls.map(([command]) => command)).toEqual([
      "dictation_capability",
      "start_dictation",
      "stop_dictation",
    ]);
  });

  it("logs a recognition error", async () => {
    const error = vi.spyOn(logger, "error").mockImplementation(() => undefined);
    const backend = fakeBackend();
    const session = new DictationSession(backend);
    await session.start();
    backend.emit('{"type":"error","message":"network down"}');
    expect(error).toHaveBeenCalledWith("🎤 dictation error:", "network down");
  });

  it("on dispose ends the subscription and answers pending requests, also one made during cleanup", async () => {
    const backend = fakeBackend();
    const session = new DictationSession(backend);
    await session.start();
    backend.emit('{"type":"partial","text":"so far"}');
    const before = session.stopListening();
    session.dispose();
    expect(backend.unlisten).toHaveBeenCalled();
    await expect(before).resolves.toBe("so far");
    await expect(session.stopListening()).resolves.toBe("so far");
  });
});

describe("typing", () => {
  it("refuses while a request is in flight, and blank text", async () => {
    let finish: () => void = () => undefined;
    const invoke = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const typer = new TextTyper(invoke, vi.fn());
    const first = typer.type("one");
    await expect(typer.type("two")).resolves.toBe(false);
    await expect(typer.type("   \n")).resolves.toBe(false);
    finish();
    await expect(first).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith("type_text", { text: "one" });
    const again = typer.type("three");
    finish();
    await expect(again).resolves.toBe(true);
  });

  it("shows the fixed failure text and logs the backend's", async () => {
    const error = vi.spyOn(logger, "error").mockImplementation(() => undefined);
    const setOutputError = vi.fn();
    const typer = new TextTyper(vi.fn().mockRejectedValue("XTest is missing"), setOutputError);
    await expect(typer.type("hello")).resolves.toBe(false);
    expect(setOutputError).toHaveBeenCalledWith("Failed to inject text: Unknown error");
    expect(INJECT_FAILURE_TEXT).toBe("Failed to inject text: Unknown error");
    expect(error).toHaveBeenCalledWith("Failed to inject text:", "XTest is missing");
    expect(typer.busy).toBe(false);
  });
});

describe("utterance handler", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function deps(configured: boolean) {
    return {
      recordUsage: vi.fn(),
      enhancementConfigured: () => configured,
      enhanceAndType: vi.fn(async () => undefined),
      typeText: vi.fn(async () => true),
      clearTranscript: vi.fn(),
    };
  }

  it("ignores a blank utterance", async () => {
    const d = deps(false);
    await handleUtterance("  \t", d);
    expect(d.recordUsage).not.toHaveBeenCalled();
    expect(d.typeText).not.toHaveBeenCalled();
  });

  it("types the trimmed utterance, then clears the transcript 500 ms later", async () => {
    const d = deps(false);
    await handleUtterance("  run the tests ", d);
    expect(d.recordUsage).toHaveBeenCalledWith("dictation_used");
    expect(d.typeText).toHaveBeenCalledWith("run the tests");
    vi.advanceTimersByTime(499);
    expect(d.clearTranscript).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(d.clearTranscript).toHaveBeenCalled();
  });

  it("hands the trimmed utterance to enhancement when configured", async () => {
    const d = deps(true);
    await handleUtterance(" run the tests", d);
    expect(d.enhanceAndType).toHaveBeenCalledWith("run the tests");
    expect(d.typeText).not.toHaveBeenCalled();
  });
});
