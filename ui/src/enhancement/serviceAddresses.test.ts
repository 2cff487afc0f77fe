import { describe, expect, it } from "vitest";
import { DEFAULT_SERVICE_ADDRESSES, loadServiceAddresses, type AddressStore } from "./serviceAddresses";

function memoryStore(data: Record<string, unknown>, failing = false): AddressStore & { data: typeof data } {
  return {
    data,
    get: async <T>(key: string) => {
      if (failing) throw "store closed";
      return data[key] as T | undefined;
    },
    set: async (key, value) => void (data[key] = value),
    save: async () => undefined,
  };
}

describe("service addresses", () => {
  it("writes the defaults into an empty store", async () => {
    const store = memoryStore({});
    await expect(loadServiceAddresses(store)).resolves.toEqual(DEFAULT_SERVICE_ADDRESSES);
    expect(store.data).toEqual({
      geminiApiBaseUrl: "https://generativelanguage.googleapis.com",
      enhancementServiceBaseUrl: "https://kestrelon.dev",
    });
  });

  it("takes usable stored addresses and keeps an unusable one in the file untouched", async () => {
    const store = memoryStore({ geminiApiBaseUrl: " http://127.0.0.1:8000 ", enhancementServiceBaseUrl: "ftp://x" });
    await expect(loadServiceAddresses(store)).resolves.toEqual({
      geminiApiBaseUrl: "http://127.0.0.1:8000",
      enhancementServiceBaseUrl: "https://kestrelon.dev",
    });
    expect(store.data.enhancementServiceBaseUrl).toBe("ftp://x");
  });

  it("falls back to the defaults without a store", async () => {
    await expect(loadServiceAddresses(memoryStore({}, true))).resolves.toEqual(DEFAULT_SERVICE_ADDRESSES);
    await expect(loadServiceAddresses(null)).resolves.toEqual(DEFAULT_SERVICE_ADDRESSES);
  });
});
