import { useEffect, useRef, useState } from "react";
import { createWizardVisibility, type WizardVisibility } from "@/wizard/autoShow";

export interface WizardControls {
  shown: boolean;
  // "Setup Help": shows the wizard, even after "Skip setup".
  open: () => void;
  // "Skip setup": hides it until the next start.
  skip: () => void;
}

// Keeps the wizard's visibility in step with the polled connection flag.
export function useWizardVisibility(connected: boolean): WizardControls {
  const [shown, setShown] = useState(false);
  const rules = useRef<WizardVisibility | null>(null);
  if (!rules.current) {
    rules.current = createWizardVisibility({ show: () => setShown(true), hide: () => setShown(false) });
  }
  useEffect(() => {
    rules.current?.controllerState(connected);
  }, [connected]);
  useEffect(() => () => rules.current?.dispose(), []);
  return { shown, open: () => rules.current?.open(), skip: () => rules.current?.skip() };
}
