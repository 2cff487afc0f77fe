import { VoiceInputCardContent } from "@/dictation/VoiceInputCardContent";
import type { DictationSnapshot } from "@/dictation/dictationController";

// The Voice Input card (sidebar, third).
export function VoiceInputCard(props: {
  snapshot: DictationSnapshot;
  lockHintArmed: boolean;
  onRequestPermission(): void;
}) {
  return (
    <section data-card="voice" className="card-surface rounded-lg p-3">
      <VoiceInputCardContent {...props} />
    </section>
  );
}
