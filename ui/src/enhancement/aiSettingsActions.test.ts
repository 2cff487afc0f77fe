import { describe, expect, it, vi } from "vitest";
import { DEFAULT_AI_SETTINGS, type AiSettings } from "@/lib/aiSettings";
import {
  AiSettingsActions,
  clearedAiSettings,
  readStoredGeminiKey,
  withApiKey,
  withKeySource,
} from "./aiSettingsActions";
import type { ValidationState } from "./aiSettingsActions";

const KEY = "AIza" + "x".repeat(35);
const base: AiSettings = { ...DEFAULT_AI_SETTINGS, deviceId: "kestrelon_device" };

describe("AI settings setters", () => {
  it.each<[string, AiSettings, AiSettings]>([
    [
      "service switches enhancement on",
      withKeySource(base, "kestrelon"),
      { ...base, keySource: "kestrelon", enabled: true },
    ],
    ["own key without a key is off", withKeySource({ ...base, enabled: true, keySource: "kestrelon" }, "user"), base],
    [
      "own key with a key is on",
      withKeySource({ ...base, userApiKey: KEY, keySource: "kestrelon" }, "user"),
      { ...base, userApiKey: KEY, enabled: true },
    ],
    ["a new key waits for validation", withApiKey(base, KEY), { ...base, userApiKey: KEY, enabled: false }],
    [
      "any change of a validated key clears its validation",
      withApiKey({ ...base, userApiKey: KEY, enabled: true }, KEY.slice(0, -1)),
      { ...base, userApiKey: KEY.slice(0, -1), enabled: false },
    ],
    [
      "the same key keeps its validation",
      withApiKey({ ...base, userApiKey: KEY, enabled: true }, KEY),
      { ...base, userApiKey: KEY, enabled: true },
    ],
    ["an empty key switches off", withApiKey({ ...base, userApiKey: KEY, enabled: true }, ""), base],
    [
      "a key while the service is chosen leaves enhancement off",
      withApiKey({ ...base, keySource: "kestrelon", enabled: true }, KEY),
      { ...base, keySource: "kestrelon", userApiKey: KEY, enabled: false },
    ],
    [
      "clearing keeps only the device identifier",
      clearedAiSettings({
        enabled: true,
        keySource: "kestrelon",
        userApiKey: KEY,
        model: "gemini-3.8-flash",
        deviceId: "d",
      }),
      { ...DEFAULT_AI_SETTINGS, deviceId: "d" },
    ],
  ])("%s", (_desc, got, want) => {
    expect(got).toEqual(want);
  });
});

function harness(initial: AiSettings, answer?: () => Promise<Response>) {
  let current = initial;
  const saved: AiSettings[] = [];
  const validation: ValidationState[] = [];
  const credentials = {
    setGeminiApiKey: vi.fn(async () => undefined),
    getGeminiApiKey: vi.fn(async () => null as string | null),
    deleteGeminiApiKey: vi.fn(async () => undefined),
  };
  const fetch = vi.fn(answer ?? (async () => new Response("{}", { status: 200 })));
  const actions = new AiSettingsActions({
    get: () => current,
    set: (next) => (current = next),
    save: async (next) => void saved.push(next),
    credentials,
    geminiApiBaseUrl: () => "http://127.0.0.1:1",
    setValidation: (state) => validation.push(state),
    fetch: fetch as unknown as typeof globalThis.fetch,
  });
  return { actions, saved, validation, credentials, fetch, current: () => current };
}

describe("AI settings actions", () => {
  it("keeps the key in the credential store and saves the record", async () => {
    const h = harness(base);
    await h.actions.setApiKey(KEY);
    expect(h.credentials.setGeminiApiKey).toHaveBeenCalledWith(KEY);
    expect(h.saved).toEqual([{ ...base, userApiKey: KEY, enabled: false }]);
    await h.actions.setApiKey("");
    expect(h.credentials.deleteGeminiApiKey).toHaveBeenCalled();
  });

  it("clear resets the record, keeps the device and deletes the key", async () => {
    const h = harness({ ...base, userApiKey: KEY, enabled: true, model: "gemini-3.8-flash" });
    await h.actions.clear();
    expect(h.current()).toEqual(base);
    expect(h.credentials.deleteGeminiApiKey).toHaveBeenCalled();
    expect(h.validation.at(-1)?.error).toBeNull();
  });

  it("validates a key and switches enhancement back on", async () => {
    const h = harness({ ...base, userApiKey: KEY, enabled: false });
    await expect(h.actions.validate()).resolves.toBe(true);
    expect(h.fetch).toHaveBeenCalledWith(`http://127.0.0.1:1/v1beta/models?key=${KEY}`, { method: "GET" });
    expect(h.validation).toEqual([
      { validating: true, error: null },
      { validating: false, error: null },
    ]);
    expect(h.current().enabled).toBe(true);
  });

  it("leaves the record as it was when validation fails", async () => {
    const h = harness(
      { ...base, userApiKey: KEY },
      async () => new Response('{"error":{"message":"API key not valid."}}', { status: 400 }),
    );
    await expect(h.actions.validate()).resolves.toBe(false);
    expect(h.validation.at(-1)).toEqual({ validating: false, error: "API key not valid." });
    expect(h.saved).toEqual([]);
  });

  it.each([
    ["", "Please enter an API key"],
    ["AIza-short", "Invalid API key format. Should start with 'AIza'"],
  ])("refuses key %j without a request", async (key, error) => {
    const h = harness({ ...base, userApiKey: key });
    await expect(h.actions.validate()).resolves.toBe(false);
    expect(h.validation.at(-1)).toEqual({ validating: false, error });
    expect(h.fetch).not.toHaveBeenCalled();
  });

  it("reads the stored key, and nothing when the credential store fails", async () => {
    const failures: unknown[] = [];
    const ok = { getGeminiApiKey: async () => KEY, setGeminiApiKey: vi.fn(), deleteGeminiApiKey: vi.fn() };
    await expect(readStoredGeminiKey(ok, (e) => failures.push(e))).resolves.toBe(KEY);
    expect(failures).toEqual([]);
    const broken = { ...ok, getGeminiApiKey: () => Promise.reject("no Secret Service") };
    await expect(readStoredGeminiKey(broken, (e) => failures.push(e))).resolves.toBe("");
    expect(failures).toEqual(["no Secret Service"]);
  });

  it("without a keyring keeps the key in memory only, says so and logs it once", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const keyring: string[] = [];
    let current = base;
    const setGeminiApiKey = vi.fn(() => Promise.reject("org.freedesktop.DBus.Error.ServiceUnknown"));
    const actions = new AiSettingsActions({
      get: () => current,
      set: (next) => (current = next),
      save: async () => undefined,
      credentials: { setGeminiApiKey, getGeminiApiKey: vi.fn(), deleteGeminiApiKey: vi.fn(async () => undefined) },
      geminiApiBaseUrl: () => "http://127.0.0.1:1",
      setValidation: () => undefined,
      setKeyring: (state) => keyring.push(state),
    });
    for (let i = 1; i <= KEY.length; i++) await actions.setApiKey(KEY.slice(0, i));
    expect(current.userApiKey).toBe(KEY);
    expect(setGeminiApiKey).toHaveBeenCalledTimes(KEY.length);
    expect(keyring.at(-1)).toBe("unavailable");
    expect(errors.mock.calls.filter((call) => String(call[0]).includes("keyring"))).toHaveLength(1);
    errors.mockRestore();
  });
});
