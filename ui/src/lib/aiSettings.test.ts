import { describe, expect, it } from "vitest";
import { generateDeviceId, normaliseAiSettings } from "@/lib/aiSettings";

describe("generateDeviceId", () => {
  it("picks each of 24 characters by a random word modulo 62", () => {
    const words = (count: number) =>
      Uint32Array.from({ length: count }, (_, i) => [0, 25, 26, 51, 52, 61, 62, 4294967295][i % 8]);
    // 4294967295 % 62 = 3
    expect(generateDeviceId(words)).toBe("kestrelon_" + "AZaz09AD".repeat(3));
  });

  it("uses the platform's random source by default", () => {
    const id = generateDeviceId();
    expect(id).toMatch(/^kestrelon_[A-Za-z0-9]{24}$/);
    expect(generateDeviceId()).not.toBe(id);
  });
});

describe("normaliseAiSettings", () => {
  const zeros = (count: number) => new Uint32Array(count);
  it.each([
    ["nothing", undefined, true],
    ["an array", [], true],
    ["wrongly typed fields", { enabled: "yes", keySource: "other", deviceId: 5 }, true],
    [
      "a complete record",
      { enabled: true, keySource: "kestrelon", userApiKey: "", model: "gemini-3.8-flash", deviceId: "kestrelon_a" },
      false,
    ],
  ])("lays %s over the defaults", (_desc, loaded, changed) => {
    const result = normaliseAiSettings(loaded, zeros);
    expect(result.changed).toBe(changed);
    expect(result.settings.deviceId).toMatch(/^kestrelon_/);
    expect(["user", "kestrelon"]).toContain(result.settings.keySource);
    expect(typeof result.settings.enabled).toBe("boolean");
  });
});
