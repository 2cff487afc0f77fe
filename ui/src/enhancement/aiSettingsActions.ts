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

export function withApiKey(settings: AiSettings, userApiKey: string): AiSettings {
  return { ...settings, userApiKey, enabled: settings.keySource === "user" && userApiKey !== "" };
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

export interface AiSettingsDeps {
  get(): AiSettings;
  set(settings: AiSettings): void;
  save(settings: AiSettings): Promise<void>;
  credentials: CredentialStore;
  geminiApiBaseUrl(): string;
  setValidation(state: ValidationState): void;
  fetch?: typeof fetch;
}

export class AiSettingsActions {
  private validation: ValidationState = { validating: false, error: null };

  constructor(private readonly deps: AiSettingsDeps) {}

  setKeySource(keySource: KeySource): Promise<void> {
    this.setError(null);
    return this.apply(withKeySource(this.deps.get(), keySource));
  }

  async setApiKey(key: string): Promise<void> {
    this.setError(null);
    const saving = this.apply(withApiKey(this.deps.get(), key));
    const storing = (
      key === "" ? this.deps.credentials.deleteGeminiApiKey() : this.deps.credentials.setGeminiApiKey(key)
    ).catch((error) => logger.error("Failed to save AI settings:", error));
    await Promise.all([saving, storing]);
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
    const deleting = this.deps.credentials
      .deleteGeminiApiKey()
      .catch((error) => logger.error("Failed to save AI settings:", error));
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

  private setValidation(state: ValidationState): void {
    this.validation = state;
    this.deps.setValidation(state);
  }
}

// The key the credential store holds, read once at start. A key that the
// settings load just moved there is already in memory and wins.
export async function readStoredGeminiKey(credentials: CredentialStore): Promise<string> {
  try {
    return (await credentials.getGeminiApiKey()) ?? "";
  } catch (error) {
    logger.error("Failed to read the Gemini API key from the credential store:", error);
    return "";
  }
}
