// A polling loop that keeps its cadence while the page is visible and stops
// while it is hidden (the window iconified or hidden to the tray), so that a
// mapper that lives in the background all day costs nothing there. A tick is
// skipped while the previous call is still outstanding, which keeps the
// cadence without piling up calls.
//
//   const stop = startPolling(() => invoke("get_window_context"), 500, apply, report);

export interface PollingPage {
  isHidden(): boolean;
  onVisibilityChange(listener: () => void): () => void;
}

export const documentPage: PollingPage = {
  isHidden: () => document.visibilityState === "hidden",
  onVisibilityChange(listener) {
    document.addEventListener("visibilitychange", listener);
    return () => document.removeEventListener("visibilitychange", listener);
  },
};

export function startPolling<T>(
  read: () => Promise<T>,
  periodMs: number,
  apply: (value: T) => void,
  report: (error: unknown) => void,
  page: PollingPage = documentPage,
): () => void {
  let timer: ReturnType<typeof setInterval> | undefined;
  let outstanding = false;
  let stopped = false;

  const tick = () => {
    if (outstanding) return;
    outstanding = true;
    read()
      .then((value) => {
        if (!stopped) apply(value);
      })
      .catch((error) => {
        if (!stopped) report(error);
      })
      .finally(() => {
        outstanding = false;
      });
  };
  const run = () => {
    if (timer === undefined && !page.isHidden()) timer = setInterval(tick, periodMs);
  };
  const pause = () => {
    if (timer !== undefined) clearInterval(timer);
    timer = undefined;
  };
  const follow = () => (page.isHidden() ? pause() : run());

  const unfollow = page.onVisibilityChange(follow);
  run();
  return () => {
    stopped = true;
    pause();
    unfollow();
  };
}
