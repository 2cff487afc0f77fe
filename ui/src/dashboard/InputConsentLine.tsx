import { useEffect, useState } from "react";
import { logger } from "@/lib/logger";
import {
  ALLOWED,
  askInputConsent,
  consentLine,
  listenInputConsent,
  readInputConsent,
  shouldAskNow,
  type InputConsent,
} from "@/lib/inputConsent";

function ask() {
  askInputConsent().catch((error) => logger.error("Failed to ask for remote interaction:", error));
}

// Keeps the desktop's answer in sync: read once, then every change the shell reports.
function useInputConsent(): InputConsent {
  const [consent, setConsent] = useState<InputConsent>(ALLOWED);
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    listenInputConsent((next) => live && setConsent(next))
      .then((stop) => (live ? (unlisten = stop) : stop()))
      .catch(() => undefined); // outside the desktop shell there is no dialog
    readInputConsent()
      .then((current) => live && setConsent(current))
      .catch(() => undefined);
    return () => {
      live = false;
      unlisten?.();
    };
  }, []);
  return consent;
}

// One line under the header: why GNOME's dialog is about to appear, that it
// is open, or that keys stay off until the user allows them (with a way to
// ask again).
export function InputConsentLine() {
  const consent = useInputConsent();
  const line = consentLine(consent);
  const askNow = shouldAskNow(consent);
  useEffect(() => {
    // Runs after the explanation is painted, so the dialog comes second.
    if (askNow) ask();
  }, [askNow]);
  if (!line) return null;
  return (
    <div
      data-testid="input-consent"
      data-state={consent.state}
      className={`flex shrink-0 items-center gap-3 text-xs ${line.problem ? "text-amber-300" : "text-muted-foreground"}`}
    >
      <p data-testid="input-consent-text" className="min-w-0">
        {line.text}
      </p>
      {line.askAgain && (
        <button
          type="button"
          data-testid="input-consent-ask"
          onClick={ask}
          className="shrink-0 rounded border border-amber-300/50 px-2 py-0.5 font-semibold hover:bg-amber-300/10"
        >
          Ask again
        </button>
      )}
    </div>
  );
}
