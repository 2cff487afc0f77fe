import { Store, credentials } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import {
  DEFAULT_AI_SETTINGS,
  cryptoRandomWords,
  normaliseAiSettings,
  storableAiSettings,
  type AiSettings,
  type RandomWords,
} from "@/lib/aiSettings";

// The UI's settings in the shell's store (`kestrelon-settings.json`), with the
// webview's local storage as the fallback while the store is unavailable.

export const SETTINGS_FILE = "kestrelon-settings.json";
export const LEGACY_AI_KEY = "kestrelon-ai-settings";
export const APP_STATE_KEY = "kestrelon-app-state";

export interface KeyValueStore {
  get<T>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

export type WebStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

export interface PersistenceDeps {
  openStore(): Promise<KeyValueStore>;
  storage: WebStorage;
  random?: RandomWords;
  // Moves an API key found in a stored record into the credential store.
  keepApiKey?(key: string): Promise<void>;
}

export interface PersistedState {
  aiSettings: AiSettings;
  telemetryEnabled: boolean;
}

let storeHandle: Promise<KeyValueStore> | undefined;

// The settings file's store, loaded once; a failed load is tried again next time.
export function openSettingsStore(): Promise<KeyValueStore> {
  storeHandle ??= Store.load(SETTINGS_FILE).catch((error) => {
    storeHandle = undefined;
    throw error;
  });
  return storeHandle;
}

export function defaultPersistenceDeps(): PersistenceDeps {
  return {
    openStore: openSettingsStore,
    storage: window.localStorage,
    keepApiKey: (key) => credentials.setGeminiApiKey(key),
  };
}

async function setAndSave(store: KeyValueStore, key: string, value: unknown): Promise<void> {
  await store.set(key, value);
  await store.save();
}

// The legacy record under `kestrelon-ai-settings`: undefined when absent or unreadable.
function readLegacyAiSettings(storage: WebStorage): unknown {
  try {
    const text = storage.getItem(LEGACY_AI_KEY);
    return text === null ? undefined : JSON.parse(text);
  } catch (error) {
    logger.error("Failed to read legacy AI settings:", error);
    return undefined;
  }
}

function readAppState(storage: WebStorage): Record<string, unknown> {
  try {
    const parsed = JSON.parse(storage.getItem(APP_STATE_KEY) ?? "{}");
    return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? parsed : {};
  } catch {
    return {};
  }
}

// The statistics switch as stored: absent means on. A value of another type
// ("false", 0) does not say the user agreed, so the switch stays off for this
// run and the value stays in the file as it is.
export function readTelemetrySwitch(stored: unknown): boolean {
  if (stored === undefined) return true;
  if (typeof stored === "boolean") return stored;
  logger.error("Ignoring telemetryEnabled of the wrong type:", stored);
  return false;
}

const isRecord = (value: unknown): boolean => typeof value === "object" && value !== null && !Array.isArray(value);

async function moveApiKey(deps: PersistenceDeps, settings: AiSettings): Promise<boolean> {
  if (!settings.userApiKey || !deps.keepApiKey) return false;
  await deps.keepApiKey(settings.userApiKey);
  return true;
}

async function loadFromStore(deps: PersistenceDeps, random: RandomWords, loaded: { ai?: AiSettings }) {
  const store = await deps.openStore();
  let stored = await store.get<unknown>("aiSettings");
  let mustWrite = false;
  if (stored === undefined) {
    stored = readLegacyAiSettings(deps.storage);
    if (stored !== undefined) logger.log("Migrating AI settings from localStorage to store");
    mustWrite = true;
  }
  const { settings, changed } = normaliseAiSettings(stored, random);
  loaded.ai = settings;
  // A stored record of another type keeps the defaults for this run and is
  // left in the file as it is, never replaced behind the user's back.
  const wrongType = stored !== undefined && !isRecord(stored);
  if (wrongType) logger.error("Ignoring aiSettings of the wrong type:", stored);
  const keyMoved = await moveApiKey(deps, settings);
  if (!wrongType && (mustWrite || changed || keyMoved))
    await setAndSave(store, "aiSettings", storableAiSettings(settings));
  try {
    deps.storage.removeItem(LEGACY_AI_KEY);
  } catch {
    // A storage that cannot remove the key leaves a stale copy, read only when the store is empty.
  }
  const telemetry = await store.get<unknown>("telemetryEnabled");
  return { aiSettings: settings, telemetryEnabled: readTelemetrySwitch(telemetry) };
}

function loadFromWebStorage(deps: PersistenceDeps, random: RandomWords, loaded: { ai?: AiSettings }) {
  const legacy = readLegacyAiSettings(deps.storage);
  // What the store already gave wins over nothing: a store that failed after
  // the legacy key was moved must not cost the device identifier.
  const settings =
    legacy !== undefined
      ? normaliseAiSettings(legacy, random).settings
      : (loaded.ai ?? normaliseAiSettings({}, random).settings);
  try {
    deps.storage.setItem(LEGACY_AI_KEY, JSON.stringify(storableAiSettings(settings)));
  } catch (error) {
    logger.error("Failed to persist fallback AI settings:", error);
  }
  return { aiSettings: settings, telemetryEnabled: readTelemetrySwitch(readAppState(deps.storage).telemetryEnabled) };
}

// Loads the AI settings and the statistics switch; never fails: a store that
// cannot be used falls back to web storage, and that to the defaults.
export async function loadPersistedState(deps: PersistenceDeps): Promise<PersistedState> {
  const random = deps.random ?? cryptoRandomWords;
  const loaded: { ai?: AiSettings } = {};
  try {
    return await loadFromStore(deps, random, loaded);
  } catch (error) {
    logger.error("Store unavailable, falling back to localStorage:", error);
  }
  try {
    return loadFromWebStorage(deps, random, loaded);
  } catch (error) {
    logger.error("Failed to load persisted app state:", error);
    return { aiSettings: loaded.ai ?? { ...DEFAULT_AI_SETTINGS }, telemetryEnabled: true };
  }
}

export async function saveAiSettings(deps: PersistenceDeps, settings: AiSettings): Promise<void> {
  const storable = storableAiSettings(settings);
  try {
    await setAndSave(await deps.openStore(), "aiSettings", storable);
  } catch (error) {
    logger.error("Store write failed, using localStorage fallback:", error);
    try {
      deps.storage.setItem(LEGACY_AI_KEY, JSON.stringify(storable));
    } catch (fallbackError) {
      logger.error("Failed to save AI settings:", fallbackError);
    }
  }
}

export async function saveTelemetryEnabled(deps: PersistenceDeps, enabled: boolean): Promise<void> {
  try {
    await setAndSave(await deps.openStore(), "telemetryEnabled", enabled);
  } catch {
    try {
      deps.storage.setItem(APP_STATE_KEY, JSON.stringify({ ...readAppState(deps.storage), telemetryEnabled: enabled }));
    } catch (fallbackError) {
      logger.error("Failed to persist fallback state:", fallbackError);
    }
  }
}

// A plain boolean setting of the shell's own (`launchOnStartup`, `startMinimized`).
export async function readStoredFlag(deps: PersistenceDeps, key: string): Promise<boolean> {
  return (await (await deps.openStore()).get<unknown>(key)) === true;
}

export async function writeStoredFlag(deps: PersistenceDeps, key: string, value: boolean): Promise<void> {
  await setAndSave(await deps.openStore(), key, value);
}
