import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { invoke, listen } from "@/lib/bridge";
import { engineStore } from "@/lib/engineState";
import { controllerStore } from "@/lib/liveState";
import type { ProfileId } from "@/lib/records";
import { uiSettingsStore, aiConfigured } from "@/lib/uiSettings";
import { recordUsageEvent } from "@/lib/usage";
import type { DictationView } from "@/dashboard/VoiceOverlay";
import { serviceAddressStore } from "@/enhancement/aiRuntime";
import { DictationController, type DictationSnapshot } from "./dictationController";
import { dictationCapability } from "./dictationState";
import { armLockHint } from "./lockHint";
import { inputTuningStore } from "@/settings/inputTuning";
import { r2IsPressed } from "./r2Driver";

// What the dashboard's voice overlay shows; the overlay declares it.
export type { DictationView };

function armHintOnce(): boolean {
  try {
    return armLockHint(window.localStorage);
  } catch {
    return true;
  }
}

// Dictation for the screen: one controller for the screen's life, fed from
// every controller-state update. Dictation is available to the R2 machine
// while the capability is supported, a controller is connected and the
// engine is enabled; the trigger's changes are fed only then.
export function useDictation(profile: ProfileId) {
  const profileRef = useRef(profile);
  profileRef.current = profile;
  const [controller] = useState(
    () =>
      new DictationController({
        invoke: (command, args) => invoke(command, args),
        listen: (event, handler) => listen(event, handler),
        now: () => performance.now(),
        recordUsage: (event) => recordUsageEvent(event),
        enhancementConfigured: () => aiConfigured(uiSettingsStore.get().aiSettings),
        enhancementSettings: () => {
          const ai = uiSettingsStore.get().aiSettings;
          return {
            keySource: ai.keySource,
            apiKey: ai.userApiKey,
            model: ai.model,
            deviceId: ai.deviceId,
            ...serviceAddressStore.get(),
          };
        },
        profile: () => profileRef.current,
      }),
  );
  const [lockHintArmed] = useState(armHintOnce);

  useEffect(() => {
    void controller.start();
    const feed = () => {
      const state = controllerStore.get();
      const available =
        dictationCapability(controller.getSnapshot().dictation) === "supported" &&
        state.connected &&
        engineStore.get().state.enabled;
      controller.update(available, r2IsPressed(state, inputTuningStore.get().triggerThreshold));
    };
    const unsubscribe = [
      controllerStore.subscribe(feed),
      engineStore.subscribe(feed),
      inputTuningStore.subscribe(feed),
      controller.subscribe(feed),
    ];
    return () => {
      for (const stop of unsubscribe) stop();
      controller.dispose();
    };
  }, [controller]);

  const firstProfile = useRef(true);
  useEffect(() => {
    if (firstProfile.current) {
      firstProfile.current = false;
      return;
    }
    controller.clearForProfileChange();
  }, [controller, profile]);

  const snapshot = useSyncExternalStore(controller.subscribe, controller.getSnapshot);
  // The dashboard's view changes only with these three, not with every snapshot.
  const { recording, locked, dictation } = snapshot;
  const view = useMemo<DictationView>(
    () => dashboardView({ recording, locked, dictation }),
    [recording, locked, dictation],
  );
  return { controller, snapshot, lockHintArmed, view };
}

export function dashboardView(snapshot: Pick<DictationSnapshot, "recording" | "locked" | "dictation">): DictationView {
  return {
    recordingActive: snapshot.recording,
    locked: snapshot.locked,
    listening: snapshot.dictation.listening,
    speaking: snapshot.dictation.speaking,
    finalText: snapshot.dictation.finalText,
    interimText: snapshot.dictation.interimText,
  };
}
