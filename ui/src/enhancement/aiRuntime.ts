// The one instance of the AI settings actions for the screen, wired to the
// UI settings store, the settings file and the credential store.

import { credentials } from "@/lib/bridge";
import { defaultPersistenceDeps, openSettingsStore, saveAiSettings } from "@/lib/persistedState";
import { createStore } from "@/lib/store";
import { uiSettingsStore } from "@/lib/uiSettings";
import { AiSettingsActions, readStoredGeminiKey, type KeyringState, type ValidationState } from "./aiSettingsActions";
import { DEFAULT_SERVICE_ADDRESSES, loadServiceAddresses, type ServiceAddresses } from "./serviceAddresses";

export const validationStore = createStore<ValidationState>({ validating: false, error: null });
export const keyringStore = createStore<KeyringState>("unknown");
export const serviceAddressStore = createStore<ServiceAddresses>(DEFAULT_SERVICE_ADDRESSES);

export const aiActions = new AiSettingsActions({
  get: () => uiSettingsStore.get().aiSettings,
  set: (aiSettings) => uiSettingsStore.update((current) => ({ ...current, aiSettings })),
  save: (settings) => saveAiSettings(defaultPersistenceDeps(), settings),
  credentials,
  geminiApiBaseUrl: () => serviceAddressStore.get().geminiApiBaseUrl,
  setValidation: (state) => validationStore.set(state),
  setKeyring: (state) => keyringStore.set(state),
});

// Run once the persisted settings are loaded: the key comes back from the
// credential store, the base addresses from the settings file.
export async function restoreAiRuntime(): Promise<void> {
  const [key, addresses] = await Promise.all([
    readStoredGeminiKey(credentials, (error) => aiActions.keyringFailed(error)),
    loadServiceAddresses(await openSettingsStore().catch(() => null)),
  ]);
  serviceAddressStore.set(addresses);
  if (key === "") return;
  uiSettingsStore.update((current) =>
    current.aiSettings.userApiKey !== ""
      ? current
      : { ...current, aiSettings: { ...current.aiSettings, userApiKey: key } },
  );
}
