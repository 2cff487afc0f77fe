// What the page knows about dictation, and how a `dictation:message` from the
// speech-recognition service changes it.
//
//   const { state, settle } = applyDictationMessage(current, '{"type":"final","text":"hi"}');
//   // state.finalText === "hi"; settle === "hi" answers every pending stop request

export type DictationPermission = "prompt" | "granted" | "denied" | "unsupported";

export interface DictationState {
  capable: boolean;
  permission: DictationPermission;
  listening: boolean;
  speaking: boolean;
  interimText: string;
  finalText: string;
  error: string | null;
  // Why the backend cannot dictate here, when it says (no sound server, no
  // speech model); the card then says so instead of "coming soon".
  unavailableReason: string | null;
}

export const INITIAL_DICTATION_STATE: DictationState = {
  capable: false,
  permission: "prompt",
  listening: false,
  speaking: false,
  interimText: "",
  finalText: "",
  error: null,
  unavailableReason: null,
};

export const DENIED_TEXT =
  "Microphone or speech access denied. Enable it for Kestrelon in System Settings > Privacy & Security.";
export const UNAVAILABLE_MESSAGE =
  "Voice dictation is unavailable. Enable Microphone and Speech Recognition for Kestrelon in System Settings > Privacy & Security.";
export const COMING_SOON_MESSAGE = "Voice dictation is coming soon on this platform. Gamepad mappings work now.";

export type DictationCapability = "supported" | "unsupported";

export function dictationCapability(state: DictationState): DictationCapability {
  return !state.capable || state.permission === "unsupported" ? "unsupported" : "supported";
}

export function capabilityMessage(state: DictationState): string | null {
  if (dictationCapability(state) === "supported") return null;
  if (state.capable) return UNAVAILABLE_MESSAGE;
  return state.unavailableReason ? reasonMessage(state.unavailableReason) : COMING_SOON_MESSAGE;
}

// "Voice dictation is unavailable: No sound server for the microphone. Gamepad mappings work now."
function reasonMessage(reason: string): string {
  const sentence = /[.!?]$/.test(reason) ? reason : `${reason}.`;
  return `Voice dictation is unavailable: ${sentence} Gamepad mappings work now.`;
}

export function transcriptOf(state: DictationState): string {
  return state.finalText + state.interimText;
}

// What has been recognised so far: the final text, else the interim text.
export function recognisedSoFar(state: DictationState): string {
  return state.finalText || state.interimText;
}

export interface MessageOutcome {
  state: DictationState;
  // The text that answers every pending stop request, or null to keep them waiting.
  settle: string | null;
  // A recognition error to log.
  errorToLog?: string;
}

function parsePayload(payload: unknown): Record<string, unknown> | null {
  let value = payload;
  if (typeof payload === "string") {
    try {
      value = JSON.parse(payload);
    } catch {
      return null;
    }
  }
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

function textField(message: Record<string, unknown>, key: string): string | undefined {
  const value = message[key];
  return typeof value === "string" ? value : undefined;
}

function applyStatus(state: DictationState, status: string | undefined): MessageOutcome {
  const idle = { ...state, listening: false, speaking: false };
  switch (status) {
    case "listening":
      return { state: { ...state, permission: "granted", listening: true, error: null }, settle: null };
    case "stopped":
      return { state: idle, settle: recognisedSoFar(state) };
    case "denied":
      return { state: { ...idle, permission: "denied", error: DENIED_TEXT }, settle: recognisedSoFar(state) };
    case "unavailable":
      return { state: { ...idle, permission: "unsupported" }, settle: "" };
    default:
      return { state, settle: null };
  }
}

// A payload that is not a JSON object, or has an unknown type, changes nothing.
export function applyDictationMessage(state: DictationState, payload: unknown): MessageOutcome {
  const message = parsePayload(payload);
  if (!message) return { state, settle: null };
  switch (message.type) {
    case "status":
      return applyStatus(state, textField(message, "state"));
    case "partial":
      return { state: { ...state, interimText: textField(message, "text") ?? "", speaking: true }, settle: null };
    case "final": {
      const finalText = textField(message, "text") ?? "";
      const next = { ...state, finalText, interimText: "", speaking: false, listening: false };
      return { state: next, settle: finalText };
    }
    case "error": {
      const text = textField(message, "message");
      const error = text ?? "Dictation error";
      return { state: { ...state, error }, settle: null, errorToLog: error };
    }
    default:
      return { state, settle: null };
  }
}
