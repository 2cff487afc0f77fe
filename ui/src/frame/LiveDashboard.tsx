import { adapterModeFor, adapterStore, type AdapterPanelState } from "@/adapters/adapterStore";
import { engineStore, type EngineCopy } from "@/lib/engineState";
import { controllerStore } from "@/lib/liveState";
import { Dashboard, type DictationView } from "@/dashboard/Dashboard";
import type { ControllerState, ProfileId } from "@/lib/records";
import { identity, useStore } from "@/lib/store";

const selectVariant = (copy: EngineCopy) => copy.state.terminalVariant;
const selectEngineMode = (copy: EngineCopy) => copy.state.activeAdapterMode;
const selectPaused = (copy: EngineCopy) => !copy.state.enabled;
const selectStatuses = (state: AdapterPanelState) => state.statuses;

// The dashboard fed from the stores: it re-renders when the controller record,
// the engine's variant or the adapter mode changes, and only then.
export function LiveDashboard({
  profile,
  accent,
  dictation,
  profileBadge,
}: {
  profile: ProfileId;
  accent: string;
  dictation: DictationView;
  profileBadge?: React.ReactNode;
}) {
  const controller = useStore(controllerStore, identity<ControllerState>);
  const variant = useStore(engineStore, selectVariant);
  const engineMode = useStore(engineStore, selectEngineMode);
  const statuses = useStore(adapterStore, selectStatuses);
  const paused = useStore(engineStore, selectPaused);
  return (
    <Dashboard
      profile={profile}
      variant={variant}
      adapterMode={adapterModeFor(statuses, profile, engineMode)}
      controller={controller}
      accent={accent}
      dictation={dictation}
      profileBadge={profileBadge}
      paused={paused}
    />
  );
}
