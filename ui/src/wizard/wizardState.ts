// The wizard's own state, created afresh each time it is shown: the step,
// the platform once detected, the connection method and the two macOS
// confirmation marks.

import type { Platform } from "@/lib/records";
import { PREVIOUS_STEP, type ConnectionMethod, type WizardStep } from "@/wizard/wizardContent";

export interface WizardState {
  step: WizardStep;
  platform: Platform;
  detecting: boolean;
  method: ConnectionMethod;
  accessibilityConfirmed: boolean;
  screenRecordingConfirmed: boolean;
}

export const INITIAL_WIZARD_STATE: WizardState = {
  step: "welcome",
  platform: "unknown",
  detecting: true,
  method: "bluetooth",
  accessibilityConfirmed: false,
  screenRecordingConfirmed: false,
};

export type WizardAction =
  | { type: "detected"; platform: Platform }
  | { type: "go"; step: WizardStep }
  | { type: "back" }
  | { type: "choose-method"; method: ConnectionMethod }
  | { type: "confirm"; permission: "accessibility" | "screenRecording" };

export function wizardReducer(state: WizardState, action: WizardAction): WizardState {
  switch (action.type) {
    case "detected":
      return { ...state, platform: action.platform, detecting: false };
    case "go":
      return { ...state, step: action.step };
    case "back": {
      const previous = PREVIOUS_STEP[state.step];
      return previous ? { ...state, step: previous } : state;
    }
    case "choose-method":
      return { ...state, method: action.method };
    case "confirm":
      return action.permission === "accessibility"
        ? { ...state, accessibilityConfirmed: true }
        : { ...state, screenRecordingConfirmed: true };
  }
}
