// The AI settings setters and key validation. Each setter saves the whole
// record at once (without the key); the key itself goes to the system's
// credential store and stays in memory while the app runs.
//
//   const actions = new AiSettingsActions(deps);
//   await actions.setApiKey("AIza...");
//   await actions.validate(); // enhancement switched on when Google accepts the key

import { DEFAULT_AI_SETTINGS, type AiSettings, type KeySource } from "@/lib/aiSettings";
import { logger } from "@/lib/logger";
import { validateGeminiKey } from "./validateKey";

export function withKeySource(settings: AiSettings, keySource: KeySource): AiSettings {
  const enabled = keySource === "kestrelon" ? true : settings.userApiKey !== "";
  return { ...settings, keySource, enabled };
}

// A changed key has not been validated: enhancement waits for "Validate API
// Key" to accept it, so that a mistyped key never reads as ready.
export function withApiKey(settings: AiSettings, userApiKey: string): AiSettings {
  if (userApiKey === settings.userApiKey) return settings;
  return { ...settings, userApiKey, enabled: false };
}

// Back to the defaults, except for the device identifier.
export function clearedAiSettings(settings: AiSettings): AiSettings {
  return { ...DEFAULT_AI_SETTINGS, deviceId: settings.deviceId };
}

export interface ValidationState {
  validating: boolean;
  error: string | null;
}

export interface CredentialStore {
  setGeminiApiKey(key: string): Promise<void>;
  getGeminiApiKey(): Promise<string | null>;
  deleteGeminiApiKey(): Promise<void>;
}

/** Whether the system's credential store (the keyring) keeps the key across restarts. */
export type KeyringState = "unknown" | "available" | "unavailable";

export const NO_KEYRING_TEXT = "No keyring is available, so the key is kept only until Kestrelon closes";

export interface AiSettingsDeps {
  get(): AiSettings;
  set(settings: AiSettings): void;
  save(settings: AiSettings): Promise<void>;
  credentials: CredentialStore;
  geminiApiBaseUrl(): string;
  setValidation(state: ValidationState): void;
  setKeyring?(state: KeyringState): void;
  fetch?: typeof fetch;
}

export class AiSettingsActions {
  private validation: ValidationState = { validating: false, error: null };
  private keyring: KeyringState = "unknown";

  constructor(private readonly deps: AiSettingsDeps) {}

  setKeySource(keySource: KeySource): Promise<void> {
    this.setError(null);
    return this.apply(withKeySource(this.deps.get(), keySource));
  }

  // The key stays in memory either way; without a keyring it is never
  // written anywhere else, and the failure is logged once, not per keystroke.
  async setApiKey(key: string): Promise<void> {
    if (key === this.deps.get().userApiKey) return;
    this.setError(null);
    const saving = this.apply(withApiKey(this.deps.get(), key));
    const storing = (
      key === "" ? this.deps.credentials.deleteGeminiApiKey() : this.deps.credentials.setGeminiApiKey(key)
    ).then(
      () => this.setKeyring("available"),
      (error) => this.keyringFailed(error),
    );
    await Promise.all([saving, storing]);
  }

  /** A failed read or write of the keyring: said once, then shown as a line under the key. */
  keyringFailed(error: unknown): void {
    if (this.keyring !== "unavailable") logger.error("The key cannot be kept in the keyring:", error);
    this.setKeyring("unavailable");
  }

  setModel(model: string): Promise<void> {
    return this.apply({ ...this.deps.get(), model });
  }

  setEnabled(enabled: boolean): Promise<void> {
    return this.apply({ ...this.deps.get(), enabled });
  }

  async clear(): Promise<void> {
    this.setError(null);
    const saving = this.apply(clearedAiSettings(this.deps.get()));
    const deleting = this.deps.credentials.deleteGeminiApiKey().catch((error) => this.keyringFailed(error));
    await Promise.all([saving, deleting]);
  }

  async validate(): Promise<boolean> {
    const key = this.deps.get().userApiKey;
    if (key === "") {
      this.setValidation({ validating: false, error: "Please enter an API key" });
      return false;
    }
    this.setValidation({ validating: true, error: null });
    const result = await validateGeminiKey(this.deps.geminiApiBaseUrl(), key, this.deps.fetch);
    if (result.ok) {
      this.setValidation({ validating: false, error: null });
      await this.setEnabled(true);
      return true;
    }
    this.setValidation({ validating: false, error: result.error });
    return false;
  }

  private apply(next: AiSettings): Promise<void> {
    this.deps.set(next);
    return this.deps.save(next);
  }

  private setError(error: string | null): void {
    this.setValidation({ ...this.validation, error });
  }

  private setKeyring(state: KeyringState): void {
    this.keyring = state;
    this.deps.setKeyring?.(state);
  }

  private setValidation(state: ValidationState): void {
    this.validation = state;
    this.deps.setValidation(state);
  }
}

// The key the credential store holds, read once at start. A key that the
// settings load just moved there is already in memory and wins.
export async function readStoredGeminiKey(
  credentials: CredentialStore,
  onFailure: (error: unknown) => void,
): Promise<string> {
  try {
    return (await credentials.getGeminiApiKey()) ?? "";
  } catch (error) {
    onFailure(error);
    return "";
  }
}
