// The "Speech recognition" settings: which engine the speech sidecar runs
// (the built-in offline recogniser, or a program of the user's that gets a
// WAV file and prints its text), kept under `speechRecognition` in the
// settings store, where the backend reads it at every start of dictation.
//
//   { "engine": "command", "program": "whisper-cli", "arguments": ["-m", "ggml-base.en.bin", "-nt"] }

export type SpeechEngine = "builtin" | "command";

export interface SpeechSettings {
  engine: SpeechEngine;
  program: string;
  arguments: string[];
}

export const SPEECH_SETTINGS_KEY = "speechRecognition";
export const DEFAULT_SPEECH_SETTINGS: SpeechSettings = { engine: "builtin", program: "", arguments: [] };

// What the store holds, made usable: anything unreadable falls back to the
// built-in recogniser, the one choice that needs nothing.
export function readSpeechSettings(stored: unknown): SpeechSettings {
  if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return DEFAULT_SPEECH_SETTINGS;
  const record = stored as Record<string, unknown>;
  const args = Array.isArray(record.arguments) ? record.arguments : [];
  return {
    engine: record.engine === "command" ? "command" : "builtin",
    program: typeof record.program === "string" ? record.program : "",
    arguments: args.every((a) => typeof a === "string") ? (args as string[]) : [],
  };
}

// Splits an argument line as a shell would for plain words: white space
// separates, single quotes keep everything, double quotes keep everything
// but a backslash-escaped `"` or `\`, a backslash outside quotes keeps the
// next character.
export function parseArgumentLine(line: string): { arguments: string[] } | { error: string } {
  const words: string[] = [];
  let word = "";
  let inWord = false;
  let quote: "'" | '"' | null = null;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (quote === "'") {
      if (c === "'") quote = null;
      else word += c;
    } else if (quote === '"') {
      if (c === '"') quote = null;
      else if (c === "\\" && (line[i + 1] === '"' || line[i + 1] === "\\")) word += line[++i];
      else word += c;
    } else if (c === "'" || c === '"') {
      quote = c;
      inWord = true;
    } else if (c === "\\" && i + 1 < line.length) {
      word += line[++i];
      inWord = true;
    } else if (/\s/.test(c)) {
      if (inWord) words.push(word);
      word = "";
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quote) return { error: `The arguments have an unclosed ${quote === "'" ? "single" : "double"} quote` };
  if (inWord) words.push(word);
  return { arguments: words };
}

// The argument list as a line parseArgumentLine reads back to the same list.
export function formatArgumentLine(args: readonly string[]): string {
  return args
    .map((arg) => (arg !== "" && /^[\w@%+=:,./-]+$/.test(arg) ? arg : `'${arg.replace(/'/g, `'\\''`)}'`))
    .join(" ");
}

// Why the settings cannot be stored as they are, or null when they can.
export function speechSettingsProblem(settings: SpeechSettings): string | null {
  if (settings.engine === "command" && settings.program.trim() === "")
    return "Enter the program that turns a WAV file into text";
  return null;
}

// What the store keeps: the built-in recogniser needs no program.
export function storableSpeechSettings(settings: SpeechSettings): SpeechSettings {
  if (settings.engine === "builtin") return DEFAULT_SPEECH_SETTINGS;
  return { engine: "command", program: settings.program.trim(), arguments: [...settings.arguments] };
}

// The backend's answer to "Test microphone": peak and rms as fractions of
// full scale, the recognised text, and an engine error when there was one.
export interface MicrophoneTestResult {
  text: string;
  peak: number;
  rms: number;
  error?: string;
}

export type LevelVerdict = "silent" | "quiet" | "good" | "clipping";

export interface LevelView {
  // The peak in dB below full scale, rounded; null for digital silence.
  peakDb: number | null;
  // The meter's fill, 0 to 100, on a -60..0 dB scale.
  meterPercent: number;
  verdict: LevelVerdict;
  message: string;
}

const METER_FLOOR_DB = -60;
const SILENT_BELOW = 0.01; // -40 dBFS: nothing but noise reached the microphone
const QUIET_BELOW = 0.1; // -20 dBFS: speech this faint is recognised poorly
const CLIPPING_FROM = 0.99;

const LEVEL_MESSAGES: Record<LevelVerdict, string> = {
  silent: "No sound reached the microphone. Check that the right input is selected and not muted.",
  quiet: "The microphone is quiet. Speak closer or raise its input volume.",
  good: "The microphone level is good.",
  clipping: "The microphone is too loud and clips. Lower its input volume.",
};

export function levelView(peak: number): LevelView {
  const clamped = Math.min(Math.max(peak, 0), 1);
  const db = clamped > 0 ? 20 * Math.log10(clamped) : null;
  const verdict: LevelVerdict =
    clamped < SILENT_BELOW
      ? "silent"
      : clamped < QUIET_BELOW
        ? "quiet"
        : clamped >= CLIPPING_FROM
          ? "clipping"
          : "good";
  const meterPercent = db === null ? 0 : Math.round(Math.max(0, (1 - db / METER_FLOOR_DB) * 100));
  return {
    // "+ 0" turns the -0 of a peak just under full scale into 0.
    peakDb: db === null ? null : Math.round(db) + 0,
    meterPercent: Math.min(100, meterPercent),
    verdict,
    message: LEVEL_MESSAGES[verdict],
  };
}

// What the block shows for the recognised text.
export function heardText(result: MicrophoneTestResult): string {
  if (result.error) return `Recognition failed: ${result.error}`;
  const text = result.text.trim();
  return text === "" ? "Nothing was recognised." : `“${text}”`;
}
