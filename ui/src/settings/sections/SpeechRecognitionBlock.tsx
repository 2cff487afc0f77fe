import { useEffect, useState } from "react";
import { Loader2, Mic } from "lucide-react";
import { logger } from "@/lib/logger";
import { cn } from "@/lib/utils";
import {
  DEFAULT_SPEECH_SETTINGS,
  formatArgumentLine,
  heardText,
  levelView,
  parseArgumentLine,
  speechSettingsProblem,
  type MicrophoneTestResult,
  type SpeechEngine,
  type SpeechSettings,
} from "@/settings/speechSettings";
import { readStoredSpeechSettings, testMicrophone, writeSpeechSettings } from "@/settings/speechSettingsStore";

const ENGINES: readonly { engine: SpeechEngine; label: string; line: string }[] = [
  { engine: "builtin", label: "Built-in", line: "Offline, English, works out of the box" },
  { engine: "command", label: "Your program", line: "Gets a WAV file, prints the text" },
];

const errorText = (error: unknown) =>
  typeof error === "string" ? error : error instanceof Error ? error.message : String(error);

type TestState =
  | { phase: "idle" }
  | { phase: "testing" }
  | { phase: "done"; result: MicrophoneTestResult }
  | { phase: "failed"; error: string };

function LevelMeter({ result }: { result: MicrophoneTestResult }) {
  const view = levelView(result.peak);
  return (
    <div className="space-y-1.5" data-testid="microphone-level" data-verdict={view.verdict}>
      <div className="flex items-center gap-2">
        <div className="h-2 flex-1 overflow-hidden rounded-full bg-white/10">
          <div
            className={cn(
              "h-full rounded-full",
              view.verdict === "good" && "bg-green-400",
              (view.verdict === "quiet" || view.verdict === "clipping") && "bg-yellow-400",
              view.verdict === "silent" && "bg-destructive",
            )}
            style={{ width: `${view.meterPercent}%` }}
          />
        </div>
        <span className="w-14 text-right font-mono text-xs text-muted-foreground">
          {view.peakDb === null ? "silent" : `${view.peakDb} dB`}
        </span>
      </div>
      <p className="text-xs text-muted-foreground">{view.message}</p>
      <p className="text-sm" data-testid="microphone-text">
        {heardText(result)}
      </p>
    </div>
  );
}

// The AI section's "Speech recognition" block: the engine the speech
// sidecar runs, and a three-second microphone test with it.
export function SpeechRecognitionBlock() {
  const [settings, setSettings] = useState<SpeechSettings>(DEFAULT_SPEECH_SETTINGS);
  const [argumentLine, setArgumentLine] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [test, setTest] = useState<TestState>({ phase: "idle" });

  useEffect(() => {
    let live = true;
    readStoredSpeechSettings()
      .then((stored) => {
        if (!live) return;
        setSettings(stored);
        setArgumentLine(formatArgumentLine(stored.arguments));
      })
      .catch((error) => logger.error("Failed to read speech settings:", error));
    return () => {
      live = false;
    };
  }, []);

  // Stores what is on screen when it is usable; says why not otherwise.
  const save = async (next: SpeechSettings, line: string): Promise<boolean> => {
    const parsed = parseArgumentLine(line);
    if ("error" in parsed) {
      setProblem(parsed.error);
      return false;
    }
    const complete = { ...next, arguments: parsed.arguments };
    const invalid = speechSettingsProblem(complete);
    setProblem(invalid);
    if (invalid) return false;
    try {
      await writeSpeechSettings(complete);
      return true;
    } catch (error) {
      logger.error("Failed to save speech settings:", error);
      setProblem(errorText(error));
      return false;
    }
  };

  const chooseEngine = (engine: SpeechEngine) => {
    const next = { ...settings, engine };
    setSettings(next);
    if (engine === "builtin" || next.program.trim() !== "") void save(next, argumentLine);
    else setProblem(null);
  };

  const runTest = async () => {
    if (!(await save(settings, argumentLine))) return;
    setTest({ phase: "testing" });
    try {
      setTest({ phase: "done", result: await testMicrophone() });
    } catch (error) {
      setTest({ phase: "failed", error: errorText(error) });
    }
  };

  return (
    <div className="space-y-3 rounded-lg border border-white/10 p-3" data-testid="speech-recognition">
      <h4 className="flex items-center gap-2 text-sm font-semibold">
        <Mic size={16} aria-hidden />
        Speech recognition
      </h4>
      <div role="radiogroup" aria-label="Speech recognition engine" className="flex gap-2">
        {ENGINES.map(({ engine, label, line }) => (
          <button
            key={engine}
            type="button"
            role="radio"
            aria-checked={settings.engine === engine}
            data-speech-engine={engine}
            onClick={() => chooseEngine(engine)}
            className={cn(
              "flex flex-1 flex-col gap-0.5 rounded-md border px-3 py-2 text-left transition-colors",
              settings.engine === engine ? "border-primary bg-primary/10" : "border-white/15 hover:bg-white/5",
            )}
          >
            <span className="text-sm font-medium">{label}</span>
            <span className="text-xs text-muted-foreground">{line}</span>
          </button>
        ))}
      </div>
      {settings.engine === "command" && (
        <div className="grid grid-cols-[6rem_1fr] items-center gap-2">
          <label htmlFor="speech-program" className="text-xs text-muted-foreground">
            Program
          </label>
          <input
            id="speech-program"
            spellCheck={false}
            value={settings.program}
            placeholder="whisper-cli"
            onChange={(event) => setSettings({ ...settings, program: event.target.value })}
            onBlur={() => void save(settings, argumentLine)}
            className="rounded-md border border-input bg-input/50 px-2 py-1 font-mono text-sm select-text focus:ring-2 focus:ring-ring focus:outline-none"
          />
          <label htmlFor="speech-arguments" className="text-xs text-muted-foreground">
            Arguments
          </label>
          <input
            id="speech-arguments"
            spellCheck={false}
            value={argumentLine}
            placeholder="-m ggml-base.en.bin -nt"
            onChange={(event) => setArgumentLine(event.target.value)}
            onBlur={() => void save(settings, argumentLine)}
            className="rounded-md border border-input bg-input/50 px-2 py-1 font-mono text-sm select-text focus:ring-2 focus:ring-ring focus:outline-none"
          />
          <span />
          <p className="text-xs text-muted-foreground">The path of the recorded WAV file is added last.</p>
        </div>
      )}
      {problem && (
        <p className="text-xs text-destructive" data-testid="speech-settings-problem">
          {problem}
        </p>
      )}
      <div className="flex items-center gap-3">
        <button
          type="button"
          data-testid="test-microphone"
          disabled={test.phase === "testing"}
          onClick={() => void runTest()}
          className="flex items-center gap-1.5 rounded-md bg-action px-3 py-1.5 text-sm font-medium text-action-foreground hover:bg-action-hover disabled:opacity-50"
        >
          {test.phase === "testing" ? (
            <Loader2 size={16} className="animate-spin" aria-hidden />
          ) : (
            <Mic size={16} aria-hidden />
          )}
          {test.phase === "testing" ? "Listening for 3 seconds..." : "Test microphone"}
        </button>
        {test.phase === "idle" && (
          <span className="text-xs text-muted-foreground">Records three seconds and shows what was heard.</span>
        )}
      </div>
      {test.phase === "done" && <LevelMeter result={test.result} />}
      {test.phase === "failed" && (
        <p className="text-xs text-destructive" data-testid="microphone-error">
          {test.error}
        </p>
      )}
    </div>
  );
}
