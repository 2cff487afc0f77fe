import { Mic, MicOff } from "lucide-react";

// The Voice Input card. Until dictation capture exists it reports the
// platform's answer to `dictation_capability`.
export function VoiceInputCard({ capable }: { capable: boolean }) {
  return (
    <section data-card="voice" className="glass rounded-lg p-3">
      <div className="flex items-center gap-2">
        {capable ? (
          <Mic size={18} className="text-muted-foreground" />
        ) : (
          <MicOff size={18} className="text-destructive" />
        )}
        <h2 className="text-sm font-semibold">Voice Input</h2>
      </div>
      {!capable && (
        <p className="mt-2 text-xs text-muted-foreground">
          Voice dictation is coming soon on this platform. Gamepad mappings work now.
        </p>
      )}
    </section>
  );
}
