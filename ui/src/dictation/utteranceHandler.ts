// What happens to a finished utterance: nothing when it is blank; otherwise it
// is counted, enhanced and typed (or typed as it came), and the transcript is
// cleared 500 ms after the text has gone out.
//
//   await handleUtterance(" fix the bug ", deps); // types "fix the bug"

export const TRANSCRIPT_CLEAR_DELAY_MS = 500;

export interface UtteranceDeps {
  recordUsage: (event: "dictation_used") => void;
  enhancementConfigured: () => boolean;
  enhanceAndType: (utterance: string) => Promise<unknown>;
  typeText: (text: string) => Promise<boolean>;
  clearTranscript: () => void;
}

export async function handleUtterance(utterance: string, deps: UtteranceDeps): Promise<void> {
  const text = utterance.trim();
  if (text === "") return;
  deps.recordUsage("dictation_used");
  if (deps.enhancementConfigured()) await deps.enhanceAndType(text);
  else await deps.typeText(text);
  setTimeout(deps.clearTranscript, TRANSCRIPT_CLEAR_DELAY_MS);
}
