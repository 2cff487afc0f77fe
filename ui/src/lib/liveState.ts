import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { startPolling } from "@/lib/polling";
import { NO_CONTROLLER, UNKNOWN_WINDOW, type ControllerState, type WindowContext } from "@/lib/records";
import { sameValue } from "@/lib/sameValue";
import { createStore } from "@/lib/store";

// The last controller state and the last window context, polled every 16 ms
// and every 500 ms. A result equal to the last one is dropped
// before it reaches any component, so an idle controller re-renders nothing.
// A failed call keeps the previous record.
//
// In the desktop shell the controller state is read without a call: the
// shell's web-process extension hands the page the engine's latest published
// record as JSON text, which changes only when the record does. An unchanged
// text is recognised before it is parsed; where the reader is missing or has
// no text the poll goes through the command bridge.

export const CONTROLLER_POLL_MS = 16;
export const WINDOW_POLL_MS = 500;

export const controllerStore = createStore<ControllerState>(NO_CONTROLLER);
export const windowContextStore = createStore<WindowContext>(UNKNOWN_WINDOW);

// Replaces a store's record unless the new one holds the same values (the
// backend does not keep the members of its records in a fixed order, so the
// JSON texts of two equal records may differ).
function deduplicated<T>(store: { get(): T; set(value: T): void }) {
  return (value: T) => {
    if (!sameValue(store.get(), value)) store.set(value);
  };
}

const applyController = deduplicated(controllerStore);
const applyWindowContext = deduplicated(windowContextStore);

export interface LiveReader {
  // The latest controller-state record as JSON text, or null.
  controllerState(): string | null;
}

declare global {
  interface Window {
    __KESTRELON_LIVE__?: LiveReader;
  }
}

let lastText = "";

function readController(): Promise<ControllerState> {
  const text = window.__KESTRELON_LIVE__?.controllerState();
  if (!text) {
    lastText = "";
    return invoke<ControllerState>("get_controller_state");
  }
  if (text === lastText) return Promise.resolve(controllerStore.get());
  try {
    const state = JSON.parse(text) as ControllerState;
    lastText = text;
    return Promise.resolve(state);
  } catch (error) {
    return Promise.reject(error);
  }
}

// One immediate poll ("Check connection", "Check Now", "Try Again").
export async function pollControllerOnce(): Promise<ControllerState | undefined> {
  try {
    const state = await readController();
    applyController(state);
    return state;
  } catch (error) {
    logger.error("Failed to get controller state:", error);
    return undefined;
  }
}

export function startLivePolling(): () => void {
  const stopController = startPolling(readController, CONTROLLER_POLL_MS, applyController, (error) =>
    logger.error("Failed to get controller state:", error),
  );
  const stopWindow = startPolling(
    () => invoke<WindowContext>("get_window_context"),
    WINDOW_POLL_MS,
    applyWindowContext,
    (error) => logger.error("Failed to get window context:", error),
  );
  return () => {
    stopController();
    stopWindow();
  };
}
