import { invoke, listen, windowContextPushed } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { documentPage, startPolling, type PollingPage } from "@/lib/polling";
import { NO_CONTROLLER, UNKNOWN_WINDOW, type ControllerState, type WindowContext } from "@/lib/records";
import { sameValue } from "@/lib/sameValue";
import { createStore } from "@/lib/store";

// The last controller state and the last window context. A record equal to
// the last one is dropped before it reaches any component, so an idle
// controller re-renders nothing. A failed read keeps the previous record.
//
// In the desktop shell the controller state is pushed: the shell's
// web-process extension dispatches a CONTROLLER_STATE_EVENT with the
// engine's record as JSON text at the animation frame after it changes (one
// event a frame at most, none while nothing changes), and reads the latest
// text on request without a call. An unchanged text is recognised before it
// is parsed. Without the extension the page polls the command bridge every
// 16 ms while it is visible. The window context is pushed too, as a
// "window-context" event at each focus change, where the shell says it can
// tell of focus changes; otherwise the page polls it every 500 ms while
// visible.

export const CONTROLLER_POLL_MS = 16;
export const CONTROLLER_STATE_EVENT = "kestrelon:controller-state";
export const WINDOW_CONTEXT_EVENT = "window-context";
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

// The record of a published text; an unchanged text is not parsed again.
function stateOfText(text: string): ControllerState {
  if (text === lastText) return controllerStore.get();
  const state = JSON.parse(text) as ControllerState;
  lastText = text;
  return state;
}

function readController(): Promise<ControllerState> {
  const text = window.__KESTRELON_LIVE__?.controllerState();
  if (!text) {
    lastText = "";
    return invoke<ControllerState>("get_controller_state");
  }
  try {
    return Promise.resolve(stateOfText(text));
  } catch (error) {
    return Promise.reject(error);
  }
}

// Follows the record the extension pushes: each event's text, and the latest
// text at the start and when the page shows again (a frame the hidden page
// did not draw delivers nothing).
function followPushedController(live: LiveReader, page: PollingPage): () => void {
  const take = (text: string | null | undefined) => {
    if (!text) {
      void pollControllerOnce();
      return;
    }
    try {
      applyController(stateOfText(text));
    } catch (error) {
      logger.error("Failed to get controller state:", error);
    }
  };
  const onPushed = (event: Event) => take((event as CustomEvent<string>).detail);
  window.addEventListener(CONTROLLER_STATE_EVENT, onPushed);
  const stopShowing = page.onVisibilityChange(() => {
    if (!page.isHidden()) take(live.controllerState());
  });
  take(live.controllerState());
  return () => {
    window.removeEventListener(CONTROLLER_STATE_EVENT, onPushed);
    stopShowing();
  };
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

const readWindowContext = () => invoke<WindowContext>("get_window_context");
const reportWindowContext = (error: unknown) => logger.error("Failed to get window context:", error);

// Follows the window context the shell pushes: one read for the window
// focused before the first event, then each event.
function followPushedWindowContext(): () => void {
  let stopped = false;
  let unlisten: (() => void) | undefined;
  listen<WindowContext>(WINDOW_CONTEXT_EVENT, (context) => {
    if (!stopped) applyWindowContext(context);
  })
    .then((stop) => {
      if (stopped) stop();
      else unlisten = stop;
      return readWindowContext();
    })
    .then((context) => {
      if (!stopped) applyWindowContext(context);
    })
    .catch(reportWindowContext);
  return () => {
    stopped = true;
    unlisten?.();
  };
}

export function startLivePolling(page: PollingPage = documentPage): () => void {
  const live = window.__KESTRELON_LIVE__;
  const stopController = live
    ? followPushedController(live, page)
    : startPolling(readController, CONTROLLER_POLL_MS, applyController, (error) =>
        logger.error("Failed to get controller state:", error),
      );
  const stopWindow = windowContextPushed()
    ? followPushedWindowContext()
    : startPolling(readWindowContext, WINDOW_POLL_MS, applyWindowContext, reportWindowContext, page);
  return () => {
    stopController();
    stopWindow();
  };
}
