// When the Controller Setup wizard shows and hides by itself. While the
// controller reads not connected and the wizard was not dismissed since start,
// a 1500 ms timer runs; if the controller still reads not connected when it
// fires, the wizard is shown. A connection cancels the timer and hides the
// wizard; "Skip setup" hides it and keeps it from showing by itself again.
//
//   const rules = createWizardVisibility({ show, hide });
//   rules.controllerState(connected); // on every poll result
//   rules.skip();                     // "Skip setup"
//   rules.open();                     // "Setup Help", even after a skip

export const WIZARD_AUTO_SHOW_MS = 1500;

export interface WizardVisibilityDeps {
  show: () => void;
  hide: () => void;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

export interface WizardVisibility {
  controllerState(connected: boolean): void;
  skip(): void;
  open(): void;
  dispose(): void;
  readonly dismissed: boolean;
}

export function createWizardVisibility(deps: WizardVisibilityDeps): WizardVisibility {
  const setTimer = deps.setTimer ?? ((run: () => void, ms: number) => setTimeout(run, ms));
  const clearTimer = deps.clearTimer ?? ((timer: unknown) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  let timer: unknown = null;
  let connected = false;
  let dismissed = false;
  let shown = false;

  const cancel = () => {
    if (timer !== null) clearTimer(timer);
    timer = null;
  };
  const show = () => {
    shown = true;
    deps.show();
  };
  const arm = () => {
    if (timer !== null || connected || dismissed || shown) return;
    timer = setTimer(() => {
      timer = null;
      if (!connected && !dismissed) show();
    }, WIZARD_AUTO_SHOW_MS);
  };

  return {
    controllerState(now) {
      connected = now;
      if (now) {
        cancel();
        if (shown) {
          shown = false;
          deps.hide();
        }
        return;
      }
      arm();
    },
    skip() {
      dismissed = true;
      cancel();
      shown = false;
      deps.hide();
    },
    open() {
      cancel();
      show();
    },
    dispose: cancel,
    get dismissed() {
      return dismissed;
    },
  };
}
