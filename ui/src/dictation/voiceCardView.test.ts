import { describe, expect, it } from "vitest";
import { COMING_SOON_MESSAGE, INITIAL_DICTATION_STATE, UNAVAILABLE_MESSAGE } from "./dictationState";
import type { DictationSnapshot } from "./dictationController";
import { INITIAL_ENHANCEMENT_STATE } from "@/enhancement/enhancer";
import { voiceCardView } from "./voiceCardView";

const ready: DictationSnapshot = {
  dictation: { ...INITIAL_DICTATION_STATE, capable: true },
  recording: false,
  locked: false,
  outputError: null,
  enhancement: INITIAL_ENHANCEMENT_STATE,
};

function withDictation(patch: Partial<DictationSnapshot["dictation"]>, rest: Partial<DictationSnapshot> = {}) {
  return { ...ready, ...rest, dictation: { ...ready.dictation, ...patch } };
}

describe("Voice Input card status line", () => {
  it.each<[string, DictationSnapshot, string]>([
    ["backend not capable", withDictation({ capable: false }), COMING_SOON_MESSAGE],
    ["service unavailable", withDictation({ permission: "unsupported" }), UNAVAILABLE_MESSAGE],
    ["denied", withDictation({ permission: "denied" }, { recording: true }), "Microphone access denied"],
    [
      "enhancing",
      withDictation({}, { locked: true, enhancement: { ...INITIAL_ENHANCEMENT_STATE, processing: true } }),
      "Processing with AI...",
    ],
    [
      "locked",
      withDictation({ speaking: true }, { recording: true, locked: true }),
      "Dictation locked. Double-tap R2 to stop",
    ],
    ["hearing", withDictation({ speaking: true }, { recording: true }), "Hearing you..."],
    ["listening", withDictation({}, { recording: true }), "Listening..."],
    ["idle", ready, "Hold R2 to speak"],
  ])("%s", (_desc, snapshot, status) => {
    expect(voiceCardView(snapshot, false).status).toBe(status);
  });
});

describe("Voice Input card parts", () => {
  it("shows the lock hint only while armed, idle, capable and not denied", () => {
    expect(voiceCardView(ready, true).showLockHint).toBe(true);
    expect(voiceCardView(ready, false).showLockHint).toBe(false);
    expect(voiceCardView({ ...ready, recording: true }, true).showLockHint).toBe(false);
    expect(voiceCardView(withDictation({ capable: false }), true).showLockHint).toBe(false);
    expect(voiceCardView(withDictation({ permission: "denied" }), true).showLockHint).toBe(false);
  });

  it("prefers the dictation error over the output error", () => {
    expect(voiceCardView({ ...ready, outputError: "typing failed" }, false).error).toBe("typing failed");
    expect(voiceCardView(withDictation({ error: "mic gone" }, { outputError: "typing failed" }), false).error).toBe(
      "mic gone",
    );
  });

  it("cuts the enhanced text at 100 characters and rounds the time", () => {
    const long = "x".repeat(101);
    const snapshot = {
      ...ready,
      enhancement: {
        ...INITIAL_ENHANCEMENT_STATE,
        lastResult: { original: "o", enhanced: long, processingTime: 412.6, success: true },
      },
    };
    expect(voiceCardView(snapshot, false).enhanced).toEqual({ text: "x".repeat(100) + "...", milliseconds: "413ms" });
    const exact = { ...snapshot.enhancement.lastResult, enhanced: "y".repeat(100) };
    expect(
      voiceCardView({ ...snapshot, enhancement: { ...snapshot.enhancement, lastResult: exact } }, false).enhanced?.text,
    ).toBe("y".repeat(100));
    const failed = { ...exact, success: false };
    expect(
      voiceCardView({ ...snapshot, enhancement: { ...snapshot.enhancement, lastResult: failed } }, false).enhanced,
    ).toBeNull();
  });

  it("offers Request Permission only when capable and denied; crosses the mic out when it cannot listen", () => {
    expect(voiceCardView(withDictation({ permission: "denied" }), false)).toMatchObject({
      showRequestPermission: true,
      mic: "off",
    });
    expect(voiceCardView(withDictation({ capable: false, permission: "denied" }), false).showRequestPermission).toBe(
      false,
    );
    expect(voiceCardView(withDictation({ listening: true, speaking: true }), false)).toMatchObject({
      mic: "speaking",
      live: true,
    });
  });
});
