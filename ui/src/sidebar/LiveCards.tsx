import { Gamepad2, Monitor } from "lucide-react";
import { controllerStore, windowContextStore } from "@/lib/liveState";
import type { ControllerState, Platform, WindowContext } from "@/lib/records";
import { identity, useStore } from "@/lib/store";

// The two live sidebar cards, each subscribed to its own polled record so
// that a new record re-renders that card and nothing around it.

// Stand-ins until the dashboard's own cards are mounted here.
function ControllerCard({
  controller,
  accent,
  onSetupHelp,
}: {
  controller: ControllerState;
  accent: string;
  onSetupHelp(): void;
}) {
  return (
    <section data-card="controller" className="card-surface rounded-lg p-3">
      <div className="flex items-center gap-2">
        <Gamepad2 size={18} style={{ color: controller.connected ? accent : undefined }} />
        <h2 className="text-sm font-semibold">{controller.connected ? controller.name : "No Controller"}</h2>
      </div>
      <p className="text-xs text-muted-foreground">
        {controller.connected ? "Connected" : "Waiting for controller..."}
      </p>
      {!controller.connected && (
        <button
          type="button"
          onClick={onSetupHelp}
          className="mt-2 w-full rounded-md border px-2 py-1 text-xs"
          style={{ borderColor: accent, color: accent }}
        >
          Setup Help
        </button>
      )}
    </section>
  );
}

function ActiveWindowCard({ context }: { context: WindowContext; platform: Platform }) {
  return (
    <section data-card="active-window" className="card-surface rounded-lg p-3">
      <div className="flex items-center gap-2">
        <Monitor size={18} />
        <h2 className="text-sm font-semibold">Active Window</h2>
      </div>
      <p className="truncate text-xs font-bold">{context.app_name}</p>
    </section>
  );
}

export function LiveControllerCard({ accent, onSetupHelp }: { accent: string; onSetupHelp(): void }) {
  const controller = useStore(controllerStore, identity<ControllerState>);
  return <ControllerCard controller={controller} accent={accent} onSetupHelp={onSetupHelp} />;
}

export function LiveActiveWindowCard({ platform }: { platform: Platform }) {
  const context = useStore(windowContextStore, identity<WindowContext>);
  return <ActiveWindowCard context={context} platform={platform} />;
}
