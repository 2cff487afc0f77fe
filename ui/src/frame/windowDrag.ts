import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";

// Elements inside the title bar that keep their own clicks.
const INTERACTIVE = "button, a, input, select, textarea, [role=menu], [role=menuitem], [data-no-drag]";

// A primary-button press on the title bar itself (not on one of its controls)
// asks the window manager to move the window.
export function startsWindowDrag(event: { button: number; target: EventTarget | null }): boolean {
  if (event.button !== 0) return false;
  const target = event.target as Element | null;
  return !target?.closest?.(INTERACTIVE);
}

export function beginWindowDrag(event: React.MouseEvent): void {
  if (!startsWindowDrag(event)) return;
  event.preventDefault();
  invoke("plugin:window|start_dragging").catch((error) => logger.warn("Window drag refused:", error));
}
