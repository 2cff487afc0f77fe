import { invoke, listen } from "@/lib/bridge";

// Whether the desktop lets Kestrelon send keys. On GNOME the remote-desktop
// portal asks the user in a dialog; the window says why before it opens
// (the shell opens it only when the page asks), and after a refusal offers
// to ask again. Elsewhere the state is always "allowed".

export type InputConsentState = "not_asked" | "asking" | "allowed" | "refused" | "failed";

export interface InputConsent {
  state: InputConsentState;
  text: string;
}

export const INPUT_CONSENT_EVENT = "input:consent";
export const ALLOWED: InputConsent = { state: "allowed", text: "" };

export interface ConsentLine {
  text: string;
  // The user may open the dialog again.
  askAgain: boolean;
  // A problem (amber) rather than a notice.
  problem: boolean;
}

// What the window shows for a state: nothing once keys are allowed.
export function consentLine(consent: InputConsent): ConsentLine | null {
  if (consent.state === "allowed" || consent.text === "") return null;
  const ended = consent.state === "refused" || consent.state === "failed";
  return { text: consent.text, askAgain: ended, problem: ended };
}

// The page asks once the explanation is on screen, and only when nobody has yet.
export const shouldAskNow = (consent: InputConsent): boolean => consent.state === "not_asked";

export const readInputConsent = (): Promise<InputConsent> => invoke<InputConsent>("plugin:input|consent");
export const askInputConsent = (): Promise<void> => invoke("plugin:input|ask_consent").then(() => undefined);
export const listenInputConsent = (handler: (consent: InputConsent) => void): Promise<() => void> =>
  listen<InputConsent>(INPUT_CONSENT_EVENT, handler);
