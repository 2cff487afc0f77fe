import { DEFAULT_AI_SETTINGS, type AiSettings } from "@/lib/aiSettings";
import { createStore } from "@/lib/store";

// The UI's persisted settings as loaded at start (AI settings and the usage
// statistics switch). `loading` holds until the load has ended either way;
// until then the AI settings show their defaults.
export interface UiSettings {
  aiSettings: AiSettings;
  telemetryEnabled: boolean;
  loading: boolean;
}

export const uiSettingsStore = createStore<UiSettings>({
  aiSettings: DEFAULT_AI_SETTINGS,
  telemetryEnabled: true,
  loading: true,
});

// Enhancement is configured when switched on with a usable route.
export function aiConfigured(settings: AiSettings): boolean {
  return settings.enabled && (settings.keySource === "kestrelon" || settings.userApiKey !== "");
}
