import { useCallback } from "react";
import { defaultPersistenceDeps, saveTelemetryEnabled } from "@/lib/persistedState";
import { useStore } from "@/lib/store";
import { uiSettingsStore, type UiSettings } from "@/lib/uiSettings";
import { usageRecorder } from "@/lib/usage";
import { SettingsSection } from "@/settings/SettingsSection";
import { PrivacyPanel } from "@/stats/PrivacyPanel";

const selectTelemetry = (settings: UiSettings) => settings.telemetryEnabled;

export function PrivacySection() {
  const enabled = useStore(uiSettingsStore, selectTelemetry);
  // The screen follows at once; the store (or its fallback) is written behind.
  const change = useCallback((next: boolean) => {
    uiSettingsStore.update((settings) => ({ ...settings, telemetryEnabled: next }));
    void saveTelemetryEnabled(defaultPersistenceDeps(), next);
  }, []);
  return (
    <SettingsSection heading="Privacy" id="privacy">
      <PrivacyPanel enabled={enabled} onEnabledChange={change} recorder={usageRecorder} />
    </SettingsSection>
  );
}
