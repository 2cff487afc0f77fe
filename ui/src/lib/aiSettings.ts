// The AI settings record kept under the settings-store key `aiSettings`.
// The user's API key lives in the credential store: every stored copy of the
// record carries an empty `userApiKey`.

export type KeySource = "user" | "kestrelon";

export interface AiSettings {
  enabled: boolean;
  keySource: KeySource;
  userApiKey: string;
  model: string;
  deviceId: string;
}

export interface AiModel {
  id: string;
  name: string;
  description: string;
}

export const AI_MODELS: readonly AiModel[] = [
  {
    id: "gemini-3.5-flash-lite",
    name: "Gemini 3.5 Flash-Lite",
    description: "Fast and efficient - best for quick dictation",
  },
  { id: "gemini-3.8-flash", name: "Gemini 3.8 Flash", description: "More capable - best for complex prompts" },
];

export const DEFAULT_MODEL = AI_MODELS[0].id;

export const DEFAULT_AI_SETTINGS: AiSettings = {
  enabled: false,
  keySource: "user",
  userApiKey: "",
  model: DEFAULT_MODEL,
  deviceId: "",
};

const DEVICE_ID_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const DEVICE_ID_LENGTH = 24;

export type RandomWords = (count: number) => Uint32Array;

export const cryptoRandomWords: RandomWords = (count) => crypto.getRandomValues(new Uint32Array(count));

// "kestrelon_" and 24 characters, each picked by a random 32-bit number modulo 62.
export function generateDeviceId(random: RandomWords = cryptoRandomWords): string {
  const words = random(DEVICE_ID_LENGTH);
  let id = "kestrelon_";
  for (const word of words) id += DEVICE_ID_ALPHABET[word % DEVICE_ID_ALPHABET.length];
  return id;
}

export interface NormalisedAiSettings {
  settings: AiSettings;
  // The device identifier or the model had to be replaced: write the record back.
  changed: boolean;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// Lays a loaded record over the defaults, generates a missing device
// identifier and replaces an unknown model with the default one.
export function normaliseAiSettings(loaded: unknown, random: RandomWords = cryptoRandomWords): NormalisedAiSettings {
  const record = isObject(loaded) ? loaded : {};
  const pick = <K extends keyof AiSettings>(key: K, valid: (value: unknown) => boolean): AiSettings[K] =>
    valid(record[key]) ? (record[key] as AiSettings[K]) : DEFAULT_AI_SETTINGS[key];
  const settings: AiSettings = {
    enabled: pick("enabled", (v) => typeof v === "boolean"),
    keySource: pick("keySource", (v) => v === "user" || v === "kestrelon"),
    userApiKey: pick("userApiKey", (v) => typeof v === "string"),
    model: pick("model", (v) => typeof v === "string"),
    deviceId: pick("deviceId", (v) => typeof v === "string"),
  };
  let changed = false;
  if (settings.deviceId === "") {
    settings.deviceId = generateDeviceId(random);
    changed = true;
  }
  if (!AI_MODELS.some((model) => model.id === settings.model)) {
    settings.model = DEFAULT_MODEL;
    changed = true;
  }
  return { settings, changed };
}

// The record as it may be stored: without the API key.
export const storableAiSettings = (settings: AiSettings): AiSettings => ({ ...settings, userApiKey: "" });
