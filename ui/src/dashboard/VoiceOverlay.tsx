import { memo } from "react";
import { Mic } from "lucide-react";
import type { AccentColours } from "./accent";

export interface DictationView {
  recordingActive: boolean;
  locked: boolean;
  listening: boolean;
  speaking: boolean;
  finalText: string;
  interimText: string;
}

export function voiceStatus(d: Pick<DictationView, "locked" | "listening" | "speaking">): string {
  if (d.locked && d.speaking) return "Dictation locked, hearing you...";
  if (d.locked) return "Dictation locked, double-tap R2 to stop";
  if (d.speaking) return "Hearing you...";
  if (d.listening) return "Listening...";
  return "Hold R2 to speak";
}

// Extra height of each level bar while speaking, in pixels.
const LEVELS = [12, 8, 16, 6, 14];
const GREEN = "#4ade80";

function Overlay(props: DictationView & { colours: AccentColours }) {
  const { colours } = props;
  if (!props.recordingActive && !props.locked) return null;
  const transcript = props.finalText || props.interimText;
  return (
    <div
      data-testid="voice-overlay"
      className="fixed bottom-20 left-1/2 z-40 flex w-[calc(100%-2rem)] max-w-2xl -translate-x-1/2 flex-col gap-2 rounded-xl px-4 py-3 shadow-lg"
      style={{ background: colours.overlay, color: colours.onAccent }}
    >
      <div className="flex items-center gap-3">
        <span className="relative flex">
          <Mic size={20} style={{ color: props.speaking ? GREEN : undefined }} />
          {props.listening && (
            <span className="absolute -top-0.5 -right-0.5 flex h-2 w-2">
              <span className="kd-ping absolute h-full w-full rounded-full" style={{ background: GREEN }} />
              <span className="relative h-2 w-2 rounded-full" style={{ background: GREEN }} />
            </span>
          )}
        </span>
        <span className="text-sm font-medium">{voiceStatus(props)}</span>
        {props.listening && (
          <span className="ml-auto flex h-6 items-center gap-1" aria-hidden="true">
            {LEVELS.map((extra, n) => (
              <span
                key={n}
                className={`w-1 rounded-full ${props.speaking ? "kd-pulse" : ""}`}
                style={
                  props.speaking
                    ? { height: 10 + extra, background: GREEN, animationDelay: `${n * 100}ms` }
                    : { height: 4, background: "rgba(255,255,255,0.4)" }
                }
              />
            ))}
          </span>
        )}
      </div>
      {transcript && (
        <div className="max-h-32 overflow-y-auto rounded-md bg-black/15 px-3 py-2 text-sm select-text">
          {props.finalText}
          {props.interimText && (
            <span className="italic opacity-60">
              {props.finalText ? " " : ""}
              {props.interimText}
            </span>
          )}
        </div>
      )}
    </div>
  );
}

export const VoiceOverlay = memo(Overlay);
