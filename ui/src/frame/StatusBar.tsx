import { Circle, Loader2 } from "lucide-react";
import { controllerStore } from "@/lib/liveState";
import type { ControllerState } from "@/lib/records";
import { useStore } from "@/lib/store";

export const VERSION_TEXT = "v0.1.2-beta";

const selectConnectedName = (state: ControllerState) => (state.connected ? state.name : null);

export function StatusBar({ processing }: { processing: boolean }) {
  const name = useStore(controllerStore, selectConnectedName);
  return (
    <footer
      data-testid="status-bar"
      className="status-bar flex h-8 shrink-0 items-center justify-between px-4 text-xs text-muted-foreground"
    >
      <span className="flex items-center gap-2">
        <Circle
          size={10}
          fill="currentColor"
          className={name !== null ? "text-accent-theme" : "text-destructive"}
          aria-hidden="true"
        />
        <span data-testid="status-controller">{name ?? "No controller"}</span>
        {processing && (
          <span className="ml-3 flex items-center gap-1.5">
            <Loader2 size={12} className="animate-spin" />
            Processing...
          </span>
        )}
      </span>
      {/* Clear of the floating Help button, which sits over the bar's right end. */}
      <span className="mr-28">{VERSION_TEXT}</span>
    </footer>
  );
}
