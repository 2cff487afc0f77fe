import { beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_MODEL } from "@/lib/aiSettings";
import { logger } from "@/lib/logger";
import {
  APP_STATE_KEY,
  LEGACY_AI_KEY,
  loadPersistedState,
  saveAiSettings,
  saveTelemetryEnabled,
  type KeyValueStore,
  type PersistenceDeps,
} from "@/lib/persistedState";

// A store in memory whose operations can be made to fail.
class MemoryStore implements KeyValueStore {
  values = new Map<string, unknown>();
  saves = 0;
  failing = new Set<"get" | "set" | "save">();
  async get<T>(key: string) {
    if (this.failing.has("get")) throw "store get failed";
    return this.values.get(key) as T | undefined;
  }
  async set(key: string, value: unknown) {
    if (this.failing.has("set")) throw "store set failed";
    this.values.set(key, structuredClone(value));
  }
  async save() {
    if (this.failing.has("save")) throw "store save failed";
    this.saves += 1;
  }
}

class MemoryStorage {
  items = new Map<string, string>();
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => void this.items.set(key, value);
  removeItem = (key: string) => void this.items.delete(key);
}

const zeros = (count: number) => new Uint32Array(count);
const DEVICE_ID_OF_ZEROS = "kestrelon_" + "A".repeat(24);

let store: MemoryStore;
let storage: MemoryStorage;
let keptKeys: string[];
let deps: PersistenceDeps;
let errors: unknown[][];

beforeEach(() => {
  store = new MemoryStore();
  storage = new MemoryStorage();
  keptKeys = [];
  errors = [];
  vi.spyOn(logger, "error").mockImplementation((...args) => void errors.push(args));
  deps = {
    openStore: async () => store,
    storage,
    random: zeros,
    keepApiKey: async (key) => void keptKeys.push(key),
  };
});

describe("loadPersistedState", () => {
  it("writes fresh defaults with a new device identifier at first start", async () => {
    const state = await loadPersistedState(deps);
    expect(state).toEqual({
      aiSettings: {
        enabled: false,
        keySource: "user",
        userApiKey: "",
        model: DEFAULT_MODEL,
        deviceId: DEVICE_ID_OF_ZEROS,
      },
      telemetryEnabled: true,
    });
    expect(store.values.get("aiSettings")).toEqual(state.aiSettings);
    expect(store.saves).toBe(1);
  });

  it("moves an older installation's web-storage record into the store and removes the key", async () => {
    storage.setItem(
      LEGACY_AI_KEY,
      JSON.stringify({ enabled: true, keySource: "kestrelon", deviceId: "kestrelon_old" }),
    );
    const state = await loadPersistedState(deps);
    expect(state.aiSettings).toMatchObject({ enabled: true, keySource: "kestrelon", deviceId: "kestrelon_old" });
    expect(store.values.get("aiSettings")).toMatchObject({ keySource: "kestrelon", deviceId: "kestrelon_old" });
    expect(storage.getItem(LEGACY_AI_KEY)).toBeNull();
  });

  it("leaves a complete stored record unwritten and reads the statistics switch", async () => {
    const stored = {
      enabled: false,
      keySource: "user",
      userApiKey: "",
      model: "gemini-3.8-flash",
      deviceId: "kestrelon_x",
    };
    store.values.set("aiSettings", stored);
    store.values.set("telemetryEnabled", false);
    const state = await loadPersistedState(deps);
    expect(state).toEqual({ aiSettings: stored, telemetryEnabled: false });
    expect(store.saves).toBe(0);
  });

  // "false" counted as on; a string saved back over the record replaced the user's value.
  it.each([
    ["absent", undefined, true],
    ["true", true, true],
    ["false", false, false],
    ["the text false", "false", false],
    ["the text true", "true", false],
    ["a number", 1, false],
    ["null", null, false],
  ])("reads a statistics switch stored as %s", async (_, telemetry, expected) => {
    store.values.set("aiSettings", { deviceId: "kestrelon_x", model: DEFAULT_MODEL });
    if (telemetry !== undefined) store.values.set("telemetryEnabled", telemetry);
    const state = await loadPersistedState(deps);
    expect(state.telemetryEnabled).toBe(expected);
    expect(store.values.get("telemetryEnabled")).toEqual(telemetry);
    expect(store.saves).toBe(0);
  });

  it.each([
    ["a string", "https://x.example"],
    ["an array", [1, 2]],
    ["a number", 7],
    ["null", null],
  ])("keeps the defaults for an AI record stored as %s and leaves the record as it is", async (_, stored) => {
    store.values.set("aiSettings", stored);
    const state = await loadPersistedState(deps);
    expect(state.aiSettings).toMatchObject({ enabled: false, model: DEFAULT_MODEL, deviceId: DEVICE_ID_OF_ZEROS });
    expect(store.values.get("aiSettings")).toEqual(stored);
    expect(store.saves).toBe(0);
  });

  it("writes back a record whose model was unknown", async () => {
    store.values.set("aiSettings", { model: "gemini-0-retired", deviceId: "kestrelon_x" });
    await loadPersistedState(deps);
    expect(store.values.get("aiSettings")).toMatchObject({ model: DEFAULT_MODEL, deviceId: "kestrelon_x" });
  });

  it("moves a stored API key to the credential store and stores the record without it", async () => {
    store.values.set("aiSettings", { userApiKey: "AIzaSecret", deviceId: "kestrelon_x" });
    const state = await loadPersistedState(deps);
    expect(keptKeys).toEqual(["AIzaSecret"]);
    expect(state.aiSettings.userApiKey).toBe("AIzaSecret");
    expect(store.values.get("aiSettings")).toMatchObject({ userApiKey: "" });
  });

  it("falls back to web storage when the store cannot be opened", async () => {
    deps.openStore = async () => {
      throw "no store";
    };
    storage.setItem(
      LEGACY_AI_KEY,
      JSON.stringify({ enabled: true, keySource: "kestrelon", deviceId: "kestrelon_web" }),
    );
    storage.setItem(APP_STATE_KEY, JSON.stringify({ telemetryEnabled: false }));
    const state = await loadPersistedState(deps);
    expect(state.aiSettings).toMatchObject({ keySource: "kestrelon", deviceId: "kestrelon_web" });
    expect(state.telemetryEnabled).toBe(false);
    expect(JSON.parse(storage.getItem(LEGACY_AI_KEY)!)).toMatchObject({ deviceId: "kestrelon_web" });
    expect(errors).toEqual([["Store unavailable, falling back to localStorage:", "no store"]]);
  });

  it("starts with defaults and statistics on when neither store nor web storage has anything", async () => {
    store.failing.add("get");
    const state = await loadPersistedState(deps);
    expect(state.aiSettings.deviceId).toBe(DEVICE_ID_OF_ZEROS);
    expect(state.telemetryEnabled).toBe(true);
    expect(JSON.parse(storage.getItem(LEGACY_AI_KEY)!).deviceId).toBe(DEVICE_ID_OF_ZEROS);
  });

  it("keeps the store's record when the store fails after the legacy key was removed", async () => {
    storage.setItem(LEGACY_AI_KEY, JSON.stringify({ deviceId: "kestrelon_keep" }));
    let reads = 0;
    const get = store.get.bind(store);
    store.get = async <T>(key: string) => {
      if (++reads === 2) throw "store went away";
      return get<T>(key);
    };
    const state = await loadPersistedState(deps);
    expect(state.aiSettings.deviceId).toBe("kestrelon_keep");
  });

  it("logs an unreadable legacy record and carries on with the defaults", async () => {
    storage.setItem(LEGACY_AI_KEY, "{not json");
    const state = await loadPersistedState(deps);
    expect(state.aiSettings.deviceId).toBe(DEVICE_ID_OF_ZEROS);
    expect(errors[0][0]).toBe("Failed to read legacy AI settings:");
  });
});

describe("saving", () => {
  it("writes the AI settings without the key, falling back to web storage when the store fails", async () => {
    const settings = {
      enabled: true,
      keySource: "user" as const,
      userApiKey: "AIzaSecret",
      model: DEFAULT_MODEL,
      deviceId: "d",
    };
    await saveAiSettings(deps, settings);
    expect(store.values.get("aiSettings")).toMatchObject({ userApiKey: "" });
    store.failing.add("save");
    await saveAiSettings(deps, { ...settings, model: "gemini-3.8-flash" });
    expect(JSON.parse(storage.getItem(LEGACY_AI_KEY)!)).toMatchObject({ model: "gemini-3.8-flash", userApiKey: "" });
    expect(errors[0][0]).toBe("Store write failed, using localStorage fallback:");
  });

  it("merges the statistics switch into the app-state object when the store fails", async () => {
    storage.setItem(APP_STATE_KEY, JSON.stringify({ other: 1 }));
    store.failing.add("set");
    await saveTelemetryEnabled(deps, false);
    expect(JSON.parse(storage.getItem(APP_STATE_KEY)!)).toEqual({ other: 1, telemetryEnabled: false });
  });
});
