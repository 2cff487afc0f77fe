import { ActiveWindowCard, ControllerCard } from "@/dashboard/Dashboard";
import { controllerStore, windowContextStore } from "@/lib/liveState";
import type { ControllerState, Platform, WindowContext } from "@/lib/records";
import { identity, useStore } from "@/lib/store";

// The two live sidebar cards, each subscribed to its own polled record so
// that a new record re-renders that card and nothing around it.

export function LiveControllerCard({ accent, onSetupHelp }: { accent: string; onSetupHelp(): void }) {
  const controller = useStore(controllerStore, identity<ControllerState>);
  return <ControllerCard controller={controller} accent={accent} onSetupHelp={onSetupHelp} />;
}

export function LiveActiveWindowCard({ platform }: { platform: Platform }) {
  const context = useStore(windowContextStore, identity<WindowContext>);
  return <ActiveWindowCard context={context} platform={platform} />;
}
