import { adapterModeFor, adapterStore, type AdapterPanelState } from "@/adapters/adapterStore";
import { engineStore, type EngineCopy } from "@/lib/engineState";
import { controllerStore } from "@/lib/liveState";
import type { AdapterMode, ControllerState, ProfileId, TerminalVariant } from "@/lib/records";
import { identity, useStore } from "@/lib/store";

export interface DictationView {
  recordingActive: boolean;
  locked: boolean;
  listening: boolean;
  speaking: boolean;
  finalText: string;
  interimText: string;
}

export const DICTATION_IDLE: DictationView = {
  recordingActive: false,
  locked: false,
  listening: false,
  speaking: false,
  finalText: "",
  interimText: "",
};

interface DashboardProps {
  profile: ProfileId;
  variant: TerminalVariant;
  adapterMode: AdapterMode;
  controller: ControllerState;
  accent: string;
  dictation: DictationView;
}

// Stand-in until the controller dashboard is mounted here.
function Dashboard({ controller, profile, adapterMode }: DashboardProps) {
  return (
    <div
      data-testid="dashboard"
      className="flex h-full flex-col items-center justify-center gap-2 text-muted-foreground"
    >
      <p>
        {controller.connected
          ? "Press buttons to see them highlight"
          : "Connect a controller to see live input preview"}
      </p>
      <p className="text-xs">
        {profile} · {controller.layer_active ? "L2 command layer" : "Base layer"} · {adapterMode}
      </p>
    </div>
  );
}

const selectVariant = (copy: EngineCopy) => copy.state.terminalVariant;
const selectEngineMode = (copy: EngineCopy) => copy.state.activeAdapterMode;
const selectStatuses = (state: AdapterPanelState) => state.statuses;

// The dashboard fed from the stores: it re-renders when the controller record,
// the engine's variant or the adapter mode changes, and only then.
export function LiveDashboard({
  profile,
  accent,
  dictation,
}: {
  profile: ProfileId;
  accent: string;
  dictation: DictationView;
}) {
  const controller = useStore(controllerStore, identity<ControllerState>);
  const variant = useStore(engineStore, selectVariant);
  const engineMode = useStore(engineStore, selectEngineMode);
  const statuses = useStore(adapterStore, selectStatuses);
  return (
    <Dashboard
      profile={profile}
      variant={variant}
      adapterMode={adapterModeFor(statuses, profile, engineMode)}
      controller={controller}
      accent={accent}
      dictation={dictation}
    />
  );
}
