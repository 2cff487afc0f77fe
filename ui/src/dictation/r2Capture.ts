// The R2 capture machine: hold R2 to talk, double-tap to lock recording
// hands-free, double-tap again to stop. A pure transition function of state,
// event and time (ms); the caller applies the effects and keeps one timer for
// `r2Deadline`, which runs `r2Flush` when it is reached.
//
//   let { state, effects } = r2Press(INITIAL_R2_STATE, 0); // effects.startCapture
//   ({ state, effects } = r2Release(state, 150));          // a tap: still recording
//   r2Deadline(state);                                      // 470
//   r2Flush(state, 470).effects.stopCapture;                // true

// A press released within this many ms counts as a tap.
export const R2_TAP_LIMIT_MS = 220;
// A press starting within this many ms of a tap's release is the second tap.
export const R2_DOUBLE_TAP_WINDOW_MS = 320;

export interface R2CaptureState {
  recording: boolean;
  locked: boolean;
  pressedAt: number | null;
  pendingReleaseAt: number | null;
  secondTapArmed: boolean;
  lockedReleaseAt: number | null;
  lockedSecondTapArmed: boolean;
}

export interface R2Effects {
  startCapture: boolean;
  stopCapture: boolean;
  lockChanged: boolean;
}

export interface R2Transition {
  state: R2CaptureState;
  effects: R2Effects;
}

export const INITIAL_R2_STATE: R2CaptureState = {
  recording: false,
  locked: false,
  pressedAt: null,
  pendingReleaseAt: null,
  secondTapArmed: false,
  lockedReleaseAt: null,
  lockedSecondTapArmed: false,
};

export const NO_EFFECTS: R2Effects = { startCapture: false, stopCapture: false, lockChanged: false };

function withinWindow(since: number | null, t: number): boolean {
  return since !== null && t - since <= R2_DOUBLE_TAP_WINDOW_MS;
}

function effects(partial: Partial<R2Effects>): R2Effects {
  return { ...NO_EFFECTS, ...partial };
}

export function r2Press(state: R2CaptureState, t: number): R2Transition {
  if (state.pressedAt !== null) return { state, effects: NO_EFFECTS };
  if (state.locked) {
    const lockedSecondTapArmed = withinWindow(state.lockedReleaseAt, t);
    return { state: { ...state, pressedAt: t, lockedSecondTapArmed }, effects: NO_EFFECTS };
  }
  const secondTapArmed = withinWindow(state.pendingReleaseAt, t);
  const next = { ...state, pressedAt: t, secondTapArmed, recording: true };
  return { state: next, effects: effects({ startCapture: !state.recording }) };
}

export function r2Release(state: R2CaptureState, t: number): R2Transition {
  if (state.pressedAt === null) return { state, effects: NO_EFFECTS };
  const held = t - state.pressedAt;
  const tap = held <= R2_TAP_LIMIT_MS;
  const released = { ...state, pressedAt: null };
  if (state.locked) {
    if (state.lockedSecondTapArmed && tap) {
      const next = { ...released, lockedSecondTapArmed: false, lockedReleaseAt: null, locked: false, recording: false };
      return { state: next, effects: effects({ stopCapture: true, lockChanged: true }) };
    }
    const next = { ...released, lockedSecondTapArmed: false, lockedReleaseAt: tap ? t : null };
    return { state: next, effects: NO_EFFECTS };
  }
  if (state.secondTapArmed) {
    const disarmed = { ...released, secondTapArmed: false, pendingReleaseAt: null };
    if (tap) return { state: { ...disarmed, locked: true }, effects: effects({ lockChanged: true }) };
    return { state: { ...disarmed, recording: false }, effects: effects({ stopCapture: true }) };
  }
  if (!tap) {
    const next = { ...released, pendingReleaseAt: null, recording: false };
    return { state: next, effects: effects({ stopCapture: true }) };
  }
  // A first tap: recording goes on while the machine waits for a second one.
  return { state: { ...released, pendingReleaseAt: t }, effects: NO_EFFECTS };
}

// When `r2Flush` must run next, or null when nothing is waiting.
export function r2Deadline(state: R2CaptureState): number | null {
  if (state.pressedAt !== null) return null;
  const since = state.locked ? state.lockedReleaseAt : state.pendingReleaseAt;
  return since === null ? null : since + R2_DOUBLE_TAP_WINDOW_MS;
}

export function r2Flush(state: R2CaptureState, t: number): R2Transition {
  if (state.pressedAt !== null) return { state, effects: NO_EFFECTS };
  const expired = (since: number | null) => since !== null && t - since >= R2_DOUBLE_TAP_WINDOW_MS;
  if (!state.locked && expired(state.pendingReleaseAt)) {
    const next = { ...state, pendingReleaseAt: null, recording: false };
    return { state: next, effects: effects({ stopCapture: true }) };
  }
  if (state.locked && expired(state.lockedReleaseAt)) {
    return { state: { ...state, lockedReleaseAt: null }, effects: NO_EFFECTS };
  }
  return { state, effects: NO_EFFECTS };
}

export function r2Cancel(state: R2CaptureState): R2Transition {
  return {
    state: INITIAL_R2_STATE,
    effects: effects({ stopCapture: state.recording, lockChanged: state.locked }),
  };
}
