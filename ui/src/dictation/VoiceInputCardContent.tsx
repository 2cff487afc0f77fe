import { AlertCircle, Loader2, Mic, MicOff } from "lucide-react";
import { cn } from "@/lib/utils";
import type { DictationSnapshot } from "./dictationController";
import { LOCK_HINT_TEXT, voiceCardView } from "./voiceCardView";

export interface VoiceInputCardContentProps {
  snapshot: DictationSnapshot;
  lockHintArmed: boolean;
  onRequestPermission: () => void;
}

const MIC_CLASS = {
  off: "text-destructive",
  listening: "text-primary",
  speaking: "text-primary animate-pulse",
  idle: "text-muted-foreground",
} as const;

// The Voice Input card's body: microphone, status, hint, errors, transcript
// and the last enhancement.
export function VoiceInputCardContent({ snapshot, lockHintArmed, onRequestPermission }: VoiceInputCardContentProps) {
  const view = voiceCardView(snapshot, lockHintArmed);
  const MicIcon = view.mic === "off" ? MicOff : Mic;
  return (
    <div className="flex flex-col gap-2 text-sm" data-testid="voice-input">
      <div className="flex items-center gap-2">
        <MicIcon size={18} className={MIC_CLASS[view.mic]} data-mic={view.mic} aria-hidden />
        <span className="font-semibold">Voice Input</span>
        {view.live && (
          <span className="ml-auto animate-pulse rounded-full bg-green-500/20 px-2 py-0.5 text-[11px] font-bold text-green-400">
            LIVE
          </span>
        )}
      </div>
      <p className="text-xs text-muted-foreground" data-testid="voice-status">
        {view.status}
      </p>
      {view.showLockHint && (
        <p className="rounded-md bg-primary/15 p-2 text-xs text-foreground/90" data-testid="voice-lock-hint">
          {LOCK_HINT_TEXT}
        </p>
      )}
      {view.error && (
        <p className="flex items-start gap-1.5 text-xs text-destructive" data-testid="voice-error" role="alert">
          <AlertCircle size={14} className="mt-0.5 shrink-0" aria-hidden />
          <span>{view.error}</span>
        </p>
      )}
      {view.transcript && (
        <div className="rounded-md bg-muted/60 p-2 text-xs" data-testid="voice-transcript">
          <span className="font-medium">Transcript:</span>{" "}
          <span className="select-text">{view.transcript.finalText}</span>
          <span className="italic text-muted-foreground">{view.transcript.interimText}</span>
        </div>
      )}
      {view.enhancing && (
        <p className="flex items-center gap-1.5 text-xs text-muted-foreground">
          <Loader2 size={14} className="animate-spin" aria-hidden />
          Enhancing with AI...
        </p>
      )}
      {view.enhanced && (
        <div
          className="rounded-md border border-green-500/30 bg-green-500/10 p-2 text-xs text-green-300"
          data-testid="voice-enhanced"
        >
          <span className="font-medium">Enhanced:</span> {view.enhanced.text}{" "}
          <span className="text-green-400/70">{view.enhanced.milliseconds}</span>
        </div>
      )}
      {view.showRequestPermission && (
        <button
          type="button"
          className={cn(
            "rounded-md bg-action px-3 py-1.5 text-xs font-medium text-action-foreground hover:bg-action-hover",
          )}
          onClick={onRequestPermission}
        >
          Request Permission
        </button>
      )}
    </div>
  );
}
