import { describe, expect, it } from "vitest";
import {
  DEFAULT_SPEECH_SETTINGS,
  formatArgumentLine,
  heardText,
  levelView,
  parseArgumentLine,
  readSpeechSettings,
  speechSettingsProblem,
  storableSpeechSettings,
} from "./speechSettings";

describe("stored speech settings", () => {
  it.each([
    ["absent", undefined, DEFAULT_SPEECH_SETTINGS],
    ["not an object", "command", DEFAULT_SPEECH_SETTINGS],
    ["a list", ["command"], DEFAULT_SPEECH_SETTINGS],
    ["an unknown engine", { engine: "whisper", program: "w" }, { engine: "builtin", program: "w", arguments: [] }],
    [
      "a command",
      { engine: "command", program: "whisper-cli", arguments: ["-m", "base.bin"] },
      { engine: "command", program: "whisper-cli", arguments: ["-m", "base.bin"] },
    ],
    [
      "arguments that are not all texts",
      { engine: "command", program: "w", arguments: ["-m", 3] },
      { engine: "command", program: "w", arguments: [] },
    ],
  ])("%s", (_, stored, want) => {
    expect(readSpeechSettings(stored)).toEqual(want);
  });

  it("keeps only what the chosen engine needs, and refuses a command without a program", () => {
    expect(storableSpeechSettings({ engine: "builtin", program: "old", arguments: ["-x"] })).toEqual(
      DEFAULT_SPEECH_SETTINGS,
    );
    expect(storableSpeechSettings({ engine: "command", program: "  whisper-cli ", arguments: ["-nt"] })).toEqual({
      engine: "command",
      program: "whisper-cli",
      arguments: ["-nt"],
    });
    expect(speechSettingsProblem({ engine: "command", program: "  ", arguments: [] })).toBe(
      "Enter the program that turns a WAV file into text",
    );
    expect(speechSettingsProblem({ engine: "builtin", program: "", arguments: [] })).toBeNull();
  });
});

describe("the argument line", () => {
  it.each([
    ["words", "-m base.bin  -nt", ["-m", "base.bin", "-nt"]],
    ["nothing", "   ", []],
    ["single quotes keep spaces and backslashes", `-m '/my models/a\\b.bin'`, ["-m", "/my models/a\\b.bin"]],
    ["double quotes with escapes", `--prompt "say \\"hi\\" \\\\ now"`, ["--prompt", `say "hi" \\ now`]],
    ["an empty quoted word", `-p ''`, ["-p", ""]],
    ["a backslash outside quotes", `a\\ b`, ["a b"]],
    ["quotes inside a word", `--x='1 2'`, ["--x=1 2"]],
  ])("%s", (_, line, want) => {
    expect(parseArgumentLine(line)).toEqual({ arguments: want });
  });

  it("names an unclosed quote", () => {
    expect(parseArgumentLine(`-m 'base.bin`)).toEqual({ error: "The arguments have an unclosed single quote" });
    expect(parseArgumentLine(`"x`)).toEqual({ error: "The arguments have an unclosed double quote" });
  });

  it("formats a list that reads back the same", () => {
    const lists = [
      ["-m", "base.bin"],
      ["/my models/a.bin", "it's", ""],
      [`say "hi"`, "a\\b", "--x=1"],
    ];
    for (const list of lists) {
      const line = formatArgumentLine(list);
      expect(parseArgumentLine(line)).toEqual({ arguments: list });
    }
    expect(formatArgumentLine(["-m", "base.bin"])).toBe("-m base.bin");
  });
});

describe("the microphone test's level", () => {
  it.each([
    [0, null, 0, "silent"],
    [0.005, -46, 23, "silent"],
    [0.01, -40, 33, "quiet"],
    [0.05, -26, 57, "quiet"],
    [0.1, -20, 67, "good"],
    [0.5, -6, 90, "good"],
    [0.99, 0, 100, "clipping"],
    [1.5, 0, 100, "clipping"],
  ])("peak %s", (peak, db, percent, verdict) => {
    const view = levelView(peak);
    expect(view.peakDb).toBe(db);
    expect(view.meterPercent).toBe(percent);
    expect(view.verdict).toBe(verdict);
  });

  it("shows the text, the engine's error or that nothing was recognised", () => {
    expect(heardText({ text: " hello world ", peak: 0.3, rms: 0.05 })).toBe("“hello world”");
    expect(heardText({ text: "", peak: 0.3, rms: 0.05 })).toBe("Nothing was recognised.");
    expect(heardText({ text: "", peak: 0.3, rms: 0.05, error: "whisper-cli: model not found" })).toBe(
      "Recognition failed: whisper-cli: model not found",
    );
  });
});
