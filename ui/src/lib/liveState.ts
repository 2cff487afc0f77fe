import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { startPolling } from "@/lib/polling";
import { NO_CONTROLLER, UNKNOWN_WINDOW, type ControllerState, type WindowContext } from "@/lib/records";
import { createStore } from "@/lib/store";

// The last controller state and the last window context, polled every 16 ms
// and every 500 ms. A result whose JSON text equals the last one is dropped
// before it reaches any component, so an idle controller re-renders nothing.
// A failed call keeps the previous record.

export const CONTROLLER_POLL_MS = 16;
export const WINDOW_POLL_MS = 500;

export const controllerStore = createStore<ControllerState>(NO_CONTROLLER);
export const windowContextStore = createStore<WindowContext>(UNKNOWN_WINDOW);

// Replaces a store's record unless the new one reads the same.
function textDeduplicated<T>(store: { set(value: T): void }) {
  let lastText = "";
  return (value: T) => {
    const text = JSON.stringify(value);
    if (text === lastText) return;
    lastText = text;
    store.set(value);
  };
}

const applyController = textDeduplicated(controllerStore);
const applyWindowContext = textDeduplicated(windowContextStore);

function readController(): Promise<ControllerState> {
  return invoke<ControllerState>("get_controller_state");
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
