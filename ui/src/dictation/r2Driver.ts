// Feeds the R2 capture machine from controller-state updates and keeps its
// one timer. Only changes of the trigger are fed; while dictation is not
// available nothing is fed, and the moment it stops being available the
// machine is cancelled (an unplugged controller ends a locked recording).
//
//   const driver = new R2CaptureDriver({ now: () => performance.now(), onTransition });
//   driver.update(available, r2IsPressed(controllerState)); // on every poll
//   driver.dispose();                                       // when the screen closes

import type { ControllerState } from "@/lib/records";
import { DEFAULT_INPUT_TUNING } from "@/settings/inputTuning";
import {
  INITIAL_R2_STATE,
  r2Cancel,
  r2Deadline,
  r2Flush,
  r2Press,
  r2Release,
  type R2CaptureState,
  type R2Effects,
  type R2Transition,
} from "./r2Capture";

// R2 counts as pressed strictly above the Trigger Threshold (starting at
// half travel).
export function r2IsPressed(state: ControllerState, threshold = DEFAULT_INPUT_TUNING.triggerThreshold): boolean {
  const value = state.axes.right_trigger;
  return typeof value === "number" && value > threshold;
}

// Why the machine moved: the trigger, its deadline timer, dictation becoming
// unavailable, or the screen closing.
export type R2Cause = "input" | "flush" | "unavailable" | "cleanup";

export interface R2DriverHooks {
  now: () => number;
  onTransition: (effects: R2Effects, state: R2CaptureState, cause: R2Cause) => void;
}

export class R2CaptureDriver {
  private state: R2CaptureState = INITIAL_R2_STATE;
  private lastFedPressed = false;
  private available = false;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly hooks: R2DriverHooks) {}

  get recording(): boolean {
    return this.state.recording;
  }
  get locked(): boolean {
    return this.state.locked;
  }

  update(available: boolean, pressed: boolean): void {
    if (!available) {
      const was = this.available;
      this.available = false;
      if (was) this.stop("unavailable");
      return;
    }
    this.available = true;
    if (pressed === this.lastFedPressed) return;
    this.lastFedPressed = pressed;
    const now = this.hooks.now();
    this.apply(pressed ? r2Press(this.state, now) : r2Release(this.state, now), "input");
    this.armTimer();
  }

  dispose(): void {
    this.available = false;
    this.stop("cleanup");
  }

  private stop(cause: R2Cause): void {
    this.cancelTimer();
    this.lastFedPressed = false;
    this.apply(r2Cancel(this.state), cause);
  }

  private apply(transition: R2Transition, cause: R2Cause): void {
    this.state = transition.state;
    const { startCapture, stopCapture, lockChanged } = transition.effects;
    if (startCapture || stopCapture || lockChanged) this.hooks.onTransition(transition.effects, this.state, cause);
  }

  private armTimer(): void {
    this.cancelTimer();
    const deadline = r2Deadline(this.state);
    if (deadline === null) return;
    const delay = Math.max(0, deadline - this.hooks.now());
    this.timer = setTimeout(() => {
      this.timer = null;
      this.apply(r2Flush(this.state, this.hooks.now()), "flush");
    }, delay);
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
