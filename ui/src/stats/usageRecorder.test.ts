import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createUsageRecorder, USAGE_STORE_KEY, USAGE_WEB_STORAGE_KEY, type UsageStore } from "@/stats/usageRecorder";
import { validateControllerAction, type UsageAction } from "@/stats/usageRecord";

// An in-memory settings store whose every call takes `delay` ms, so that
// overlapping read-modify-write cycles would lose counts.
function fakeStore(initial: Record<string, unknown> = {}, delay = 5) {
  const data: Record<string, unknown> = structuredClone(initial);
  const saved: Record<string, unknown>[] = [];
  const state = { failGet: false, failSet: false };
  const later = <T>(value: () => T) =>
    new Promise<T>((resolve, reject) =>
      setTimeout(() => {
        try {
          resolve(value());
        } catch (error) {
          reject(error);
        }
      }, delay),
    );
  const store: UsageStore = {
    get: <T>(key: string) =>
      later(() => {
        if (state.failGet) throw "store get failed";
        return structuredClone(data[key]) as T | undefined;
      }),
    set: (key, value) =>
      later(() => {
        if (state.failSet) throw "store set failed";
        data[key] = structuredClone(value);
      }),
    save: () => later(() => void saved.push(structuredClone(data))),
  };
  return { store, data, saved, state };
}

function memoryStorage(): Storage & { failing: boolean } {
  const items = new Map<string, string>();
  return {
    failing: false,
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    key: (i: number) => [...items.keys()][i] ?? null,
    getItem(key: string) {
      if (this.failing) throw new Error("storage unavailable");
      return items.get(key) ?? null;
    },
    setItem(key: string, value: string) {
      if (this.failing) throw new Error("storage unavailable");
      items.set(key, value);
    },
    removeItem: (key: string) => void items.delete(key),
  };
}

const submit: UsageAction = {
  profile: "claude",
  semanticAction: "submit",
  available: true,
  adapterMode: "native",
  layer: "base",
};

function setup(initial: Record<string, unknown> = {}) {
  const fake = fakeStore(initial);
  const web = memoryStorage();
  const gate = { enabled: true, deviceId: "kestrelon_abc" as string | null, storeOpens: true };
  const recorder = createUsageRecorder({
    openStore: async () => {
      if (!gate.storeOpens) throw "Store unavailable";
      return fake.store;
    },
    webStorage: () => web,
    enabled: () => gate.enabled,
    deviceId: () => gate.deviceId,
  });
  return { fake, web, gate, recorder };
}

describe("usage recorder", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("counts app_open into a fresh version-1 record", async () => {
    const { fake, recorder } = setup();
    const done = recorder.record("app_open");
    await vi.runAllTimersAsync();
    await done;
    expect(fake.data[USAGE_STORE_KEY]).toEqual({ version: 1, events: { app_open: 1 }, controllerActions: {} });
    expect(fake.saved).toHaveLength(1);
  });

  it("counts events recorded in the same instant, one after another", async () => {
    const { fake, recorder } = setup();
    const all = [
      recorder.record("controller_action", submit),
      recorder.record("controller_action", submit),
      recorder.record("controller_connected"),
      recorder.record("app_open"),
    ];
    await vi.runAllTimersAsync();
    await Promise.all(all);
    expect(fake.data[USAGE_STORE_KEY]).toEqual({
      version: 1,
      events: { controller_action: 2, controller_connected: 1, app_open: 1 },
      controllerActions: { claude__submit__available__native__base: 2 },
    });
  });

  it("replaces a record of another version and keeps one of version 1", async () => {
    const old = { version: 2, events: { app_open: 40 }, controllerActions: { x: 3 } };
    const { fake, recorder } = setup({ [USAGE_STORE_KEY]: old });
    recorder.record("dictation_used");
    await vi.runAllTimersAsync();
    expect(fake.data[USAGE_STORE_KEY]).toEqual({ version: 1, events: { dictation_used: 1 }, controllerActions: {} });
    recorder.record("dictation_used");
    await vi.runAllTimersAsync();
    expect(fake.data[USAGE_STORE_KEY]).toMatchObject({ events: { dictation_used: 2 } });
  });

  it("counts nothing while the switch is off or without a device identifier", async () => {
    const { fake, web, gate, recorder } = setup();
    gate.enabled = false;
    recorder.record("app_open");
    recorder.record("controller_action", submit);
    gate.enabled = true;
    gate.deviceId = "";
    recorder.record("adapter_conflict");
    gate.deviceId = null;
    recorder.record("dictation_lock");
    await vi.runAllTimersAsync();
    expect(fake.data).toEqual({});
    expect(web.length).toBe(0);
  });

  it("does not count an action event that fails validation, not even as an event", async () => {
    const { fake, recorder } = setup();
    const overlay = validateControllerAction({ ...submit, layer: "overlay", sequence: 1, unavailableReason: null });
    recorder.record("controller_action", overlay ?? undefined);
    await vi.runAllTimersAsync();
    expect(fake.data).toEqual({});
  });

  it("falls back to web storage when the store cannot be read, and back again", async () => {
    const { fake, web, gate, recorder } = setup();
    web.setItem(USAGE_WEB_STORAGE_KEY, JSON.stringify({ version: 1, events: { app_open: 2 }, controllerActions: {} }));
    gate.storeOpens = false;
    recorder.record("app_open");
    await vi.runAllTimersAsync();
    expect(JSON.parse(web.getItem(USAGE_WEB_STORAGE_KEY)!)).toEqual({
      version: 1,
      events: { app_open: 3 },
      controllerActions: {},
    });
    // A readable store wins over web storage even when it holds nothing yet.
    gate.storeOpens = true;
    recorder.record("app_open");
    await vi.runAllTimersAsync();
    expect(fake.data[USAGE_STORE_KEY]).toEqual({ version: 1, events: { app_open: 1 }, controllerActions: {} });
  });

  it("writes to web storage when only the store write fails, and drops the count when both fail", async () => {
    const { fake, web, recorder } = setup();
    fake.state.failSet = true;
    recorder.record("adapter_install_success");
    await vi.runAllTimersAsync();
    expect(JSON.parse(web.getItem(USAGE_WEB_STORAGE_KEY)!)).toMatchObject({ events: { adapter_install_success: 1 } });

    web.failing = true;
    const lost = recorder.record("adapter_install_success");
    await vi.runAllTimersAsync();
    await expect(lost).resolves.toBeUndefined();
    // The queue goes on after a dropped step.
    fake.state.failSet = false;
    recorder.record("adapter_repair_success");
    await vi.runAllTimersAsync();
    expect(fake.data[USAGE_STORE_KEY]).toMatchObject({ events: { adapter_repair_success: 1 } });
  });

  it("reads a web-storage record only when it parses and has version 1", async () => {
    const { web, gate, recorder } = setup();
    gate.storeOpens = false;
    web.setItem(USAGE_WEB_STORAGE_KEY, "{not json");
    recorder.record("app_open");
    await vi.runAllTimersAsync();
    expect(JSON.parse(web.getItem(USAGE_WEB_STORAGE_KEY)!)).toEqual({
      version: 1,
      events: { app_open: 1 },
      controllerActions: {},
    });
  });

  it("reads and resets in turn with the recordings", async () => {
    const { fake, recorder } = setup();
    recorder.record("app_open");
    const before = recorder.read();
    const reset = recorder.reset();
    const after = recorder.read();
    await vi.runAllTimersAsync();
    expect((await before).events).toEqual({ app_open: 1 });
    await reset;
    expect((await after).events).toEqual({});
    expect(fake.data[USAGE_STORE_KEY]).toEqual({ version: 1, events: {}, controllerActions: {} });
  });
});
