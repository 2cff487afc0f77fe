import { useCallback, useEffect, useRef, useState } from "react";
import { readAdapterStatuses, readAdapterStatusesIfStale } from "@/adapters/adapterStore";
import { LiveDashboard } from "@/frame/LiveDashboard";
import { useDictation } from "@/dictation/useDictation";
import { restoreAiRuntime } from "@/enhancement/aiRuntime";
import { StatusBar } from "@/frame/StatusBar";
import { TitleBar } from "@/frame/TitleBar";
import { opensProfilePicker, scanActionEvents } from "@/lib/actionEventScan";
import { engineStore, readEngineState, setActiveProfile } from "@/lib/engineState";
import { controllerStore, pollControllerOnce, startLivePolling } from "@/lib/liveState";
import { defaultPersistenceDeps, loadPersistedState } from "@/lib/persistedState";
import { detectPlatform } from "@/lib/platform";
import type { ControllerState, ProfileId } from "@/lib/records";
import { useStore } from "@/lib/store";
import { uiSettingsStore } from "@/lib/uiSettings";
import { recordControllerAction, recordUsageEvent } from "@/lib/usage";
import { ProfileIcon } from "@/profiles/ProfileIcon";
import { profileById, themeVariables } from "@/profiles/profiles";
import { SettingsDialog } from "@/settings/SettingsDialog";
import { Sidebar } from "@/sidebar/Sidebar";
import { HelpWidget } from "@/help/HelpWidget";
import { UnopenedLinkDialog } from "@/frame/UnopenedLinkDialog";
import { followUnopenedLinks } from "@/lib/outsideLink";
import { useOutsideAddresses } from "@/help/useOutsideAddresses";
import { useRisingEdge } from "@/stats/useRisingEdge";
import { ControllerSetupWizard } from "@/wizard/ControllerSetupWizard";
import { readInputTuning } from "@/settings/inputTuning";
import { useWizardVisibility } from "@/wizard/useWizardVisibility";

const selectConnected = (state: ControllerState) => state.connected;
const checkConnection = async () => (await pollControllerOnce())?.connected === true;

// Start-up: everything starts at once and completes on its own. The engine
// starts with the profile chosen last (remembered across restarts); the page
// takes it over, or, when the engine cannot be read, sends its own.
function useStartUp(selected: ProfileId, onRestoredProfile: (profile: ProfileId) => void) {
  const initialProfile = useRef(selected);
  const restored = useRef(onRestoredProfile);
  useEffect(() => {
    loadPersistedState(defaultPersistenceDeps()).then((state) => {
      uiSettingsStore.set({ ...state, loading: false });
      recordUsageEvent("app_open");
      void restoreAiRuntime();
    });
    void readEngineState().then(() => {
      const copy = engineStore.get();
      if (copy.lastError === null) restored.current(copy.state.activeProfile);
      else void setActiveProfile(initialProfile.current);
    });
    void readAdapterStatuses();
    void readInputTuning();
    const stopPolling = startLivePolling();
    const stopFollowingLinks = followUnopenedLinks();
    // Back from another window, where a tool's file may have been edited.
    const reread = () => void readAdapterStatusesIfStale();
    window.addEventListener("focus", reread);
    return () => {
      stopPolling();
      stopFollowingLinks();
      window.removeEventListener("focus", reread);
    };
  }, []);
}

// Handles the action events of every new controller state: an available
// `profile_picker` action asks the picker to open; every event is counted.
function useActionEvents(onOpenPicker: () => void) {
  const lastSequence = useRef(0);
  useEffect(
    () =>
      controllerStore.subscribe(() => {
        const scan = scanActionEvents(controllerStore.get().action_events, lastSequence.current);
        lastSequence.current = scan.lastSequence;
        for (const event of scan.events) {
          if (opensProfilePicker(event)) onOpenPicker();
          recordControllerAction(event);
        }
      }),
    [onOpenPicker],
  );
}

const selectEngineProfile = (state: ControllerState) => state.active_profile;
const selectProfileReason = (state: ControllerState) => state.profile_reason ?? "";

// The engine's profile as the backend publishes it (it changes as the backend
// follows the focused tool) is shown whenever it changes; a choice by hand is
// shown at once and sent to the engine, whose record then agrees.
function useEngineProfile(show: (profile: ProfileId) => void): string {
  const engineProfile = useStore(controllerStore, selectEngineProfile);
  useEffect(() => {
    if (engineProfile) show(engineProfile);
  }, [engineProfile, show]);
  return useStore(controllerStore, selectProfileReason);
}

// The Controller Setup wizard follows the polled connection; a connection
// that appears is counted.
function useSetupWizard() {
  const connected = useStore(controllerStore, selectConnected);
  useRisingEdge(connected, () => recordUsageEvent("controller_connected"));
  const wizard = useWizardVisibility(connected);
  return { shown: wizard.shown, show: wizard.open, dismiss: wizard.skip };
}

export default function App() {
  const [profile, setProfile] = useState<ProfileId>("claude");
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [pickerOpenRequest, setPickerOpenRequest] = useState(0);
  const [platform] = useState(detectPlatform);
  useStartUp(profile, setProfile);
  const profileReason = useEngineProfile(setProfile);
  const dictation = useDictation(profile);
  const wizard = useSetupWizard();
  const addresses = useOutsideAddresses();
  useActionEvents(useCallback(() => setPickerOpenRequest((count) => count + 1), []));

  const selectProfile = (id: ProfileId) => {
    setProfile(id);
    void setActiveProfile(id);
  };
  const theme = profileById(profile).theme;

  return (
    <div
      className="theme-root flex h-full flex-col"
      style={themeVariables(theme) as React.CSSProperties}
      data-profile={profile}
      data-wizard={wizard.shown ? "shown" : "hidden"}
    >
      <TitleBar
        profile={profile}
        profileReason={profileReason}
        onSelectProfile={selectProfile}
        pickerOpenRequest={pickerOpenRequest}
        onOpenSettings={() => setSettingsOpen(true)}
      />
      <div className="flex min-h-0 flex-1">
        <Sidebar
          profile={profile}
          accent={theme.accent}
          platform={platform}
          voice={{
            snapshot: dictation.snapshot,
            lockHintArmed: dictation.lockHintArmed,
            onRequestPermission: () => void dictation.controller.requestPermission(),
          }}
          onSetupHelp={wizard.show}
          onConfigureAi={() => setSettingsOpen(true)}
        />
        <main className="min-w-0 flex-1 overflow-auto p-6">
          <LiveDashboard
            profile={profile}
            accent={theme.accent}
            dictation={dictation.view}
            profileBadge={
              <span className="flex items-center gap-2 font-semibold" style={{ color: theme.accent }}>
                <ProfileIcon profile={profile} colour={theme.accent} size={22} />
                {profileById(profile).label}
              </span>
            }
          />
        </main>
      </div>
      <StatusBar processing={dictation.snapshot.enhancement.processing} />
      <SettingsDialog open={settingsOpen} onOpenChange={setSettingsOpen} />
      {wizard.shown && (
        <ControllerSetupWizard onSkip={wizard.dismiss} onCheckConnection={checkConnection} addresses={addresses} />
      )}
      <HelpWidget addresses={addresses} />
      <UnopenedLinkDialog />
    </div>
  );
}
