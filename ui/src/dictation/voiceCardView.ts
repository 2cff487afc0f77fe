// What the Voice Input card shows, derived from the dictation snapshot:
// the status line, whether the lock hint, the error and the permission
// button appear, and the summary of the last enhancement.

import { capabilityMessage, transcriptOf } from "./dictationState";
import type { DictationSnapshot } from "./dictationController";

export const LOCK_HINT_TEXT =
  "Hold R2 for normal dictation. Double-tap R2 to lock recording hands-free, then double-tap again to stop.";

export type MicLook = "off" | "speaking" | "listening" | "idle";

export interface VoiceCardView {
  mic: MicLook;
  live: boolean;
  status: string;
  showLockHint: boolean;
  error: string | null;
  transcript: { finalText: string; interimText: string } | null;
  enhancing: boolean;
  enhanced: { text: string; milliseconds: string } | null;
  showRequestPermission: boolean;
}

const ENHANCED_PREVIEW_LENGTH = 100;

function statusLine(snapshot: DictationSnapshot): string {
  const { dictation, recording, locked, enhancement } = snapshot;
  const message = capabilityMessage(dictation);
  if (message) return message;
  if (dictation.permission === "denied") return "Microphone access denied";
  if (enhancement.processing) return "Processing with AI...";
  if (locked) return "Dictation locked. Double-tap R2 to stop";
  if (recording && dictation.speaking) return "Hearing you...";
  if (recording) return "Listening...";
  return "Hold R2 to speak";
}

export function voiceCardView(snapshot: DictationSnapshot, lockHintArmed: boolean): VoiceCardView {
  const { dictation, recording, enhancement } = snapshot;
  const denied = dictation.permission === "denied";
  const last = enhancement.lastResult;
  const mic: MicLook =
    !dictation.capable || denied ? "off" : dictation.speaking ? "speaking" : dictation.listening ? "listening" : "idle";
  return {
    mic,
    live: dictation.listening,
    status: statusLine(snapshot),
    showLockHint: lockHintArmed && !recording && dictation.capable && !denied,
    error: dictation.error ?? snapshot.outputError,
    transcript: transcriptOf(dictation) ? { finalText: dictation.finalText, interimText: dictation.interimText } : null,
    enhancing: enhancement.processing,
    enhanced:
      last && last.success && !enhancement.processing
        ? {
            text:
              last.enhanced.length > ENHANCED_PREVIEW_LENGTH
                ? last.enhanced.slice(0, ENHANCED_PREVIEW_LENGTH) + "..."
                : last.enhanced,
            milliseconds: `${Math.round(last.processingTime)}ms`,
          }
        : null,
    showRequestPermission: dictation.capable && denied,
  };
}
