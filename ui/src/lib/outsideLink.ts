// Opens an outside page (the issue tracker, the help site, a setup guide)
// with the desktop's handler through the shell. When the desktop cannot open
// it, the address is shown to copy instead, so that the press never looks
// dead. The shell reports the webview's own new-window requests that failed
// the same way, as the "link:unopened" event.
//
//   void openOutsideLink("https://example.com/help");
//   const link = useStore(unopenedLinkStore, (l) => l); // {url, error} or null

import { listen, open as shellOpen } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { createStore } from "@/lib/store";

export interface UnopenedLink {
  url: string;
  error: string;
}

export const UNOPENED_LINK_EVENT = "link:unopened";

export const unopenedLinkStore = createStore<UnopenedLink | null>(null);

export interface OpenLinkDeps {
  shellOpen: (url: string) => Promise<void>;
  showUnopened: (link: UnopenedLink) => void;
  logError: (...args: unknown[]) => void;
}

const defaultDeps: OpenLinkDeps = {
  shellOpen,
  showUnopened: (link) => unopenedLinkStore.set(link),
  logError: logger.error,
};

export async function openOutsideLink(url: string, deps: OpenLinkDeps = defaultDeps): Promise<void> {
  try {
    await deps.shellOpen(url);
  } catch (error) {
    deps.logError("Failed to open URL:", error);
    deps.showUnopened({ url, error: String(error) });
  }
}

/** Shows the links the shell could not open for the webview; returns the unsubscribe. */
export function followUnopenedLinks(show: (link: UnopenedLink) => void = defaultDeps.showUnopened): () => void {
  let stop: (() => void) | null = null;
  let stopped = false;
  listen<UnopenedLink>(UNOPENED_LINK_EVENT, (link) => show(link)).then(
    (unlisten) => (stopped ? unlisten() : (stop = unlisten)),
    (error) => logger.error("Failed to follow unopened links:", error),
  );
  return () => {
    stopped = true;
    stop?.();
  };
}
