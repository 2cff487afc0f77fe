/// <reference types="node" />
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { DEFAULT_SERVICE_ADDRESSES } from "@/enhancement/serviceAddresses";
import { DEFAULT_OUTSIDE_ADDRESSES, OUTSIDE_ADDRESSES_KEY } from "@/help/outsideAddresses";

// The desktop shell's content-security policy lets the page reach exactly the
// outside services whose addresses are settings, falling back on the same
// defaults as the page. Its table (src/core/bridge/page_policy.h) and the
// page's defaults must agree, or the page's default requests are refused.

interface OutsideService {
  storeKey: string;
  field: string;
  defaultAddress: string;
  directive: string;
}

// Vitest runs from the UI's root.
const BRIDGE = resolve("../src/core/bridge");

// A row's field is a text or the name of a text constant of the bridge's headers.
function shellServices(): OutsideService[] {
  const read = (file: string) => readFileSync(resolve(BRIDGE, file), "utf8");
  const headers = read("page_policy.h") + read("support_frame.h");
  const constants = new Map(
    [...headers.matchAll(/constexpr std::string_view (\w+) = "([^"]*)";/g)].map(([, name, value]) => [name, value]),
  );
  const field = (token: string) => (token.startsWith('"') ? token.slice(1, -1) : constants.get(token));
  const token = String.raw`("[^"]*"|\w+)`;
  const row = new RegExp(
    String.raw`OutsideService\{\s*${[token, token, token, token].join(String.raw`,\s*`)}\s*\}`,
    "g",
  );
  return [...headers.matchAll(row)].map(([, storeKey, fieldName, defaultAddress, directive]) => ({
    storeKey: field(storeKey)!,
    field: field(fieldName)!,
    defaultAddress: field(defaultAddress)!,
    directive: field(directive)!,
  }));
}

describe("outside service defaults", () => {
  const services = shellServices();

  it("are read from the shell's table, every field resolved", () => {
    expect(services.length).toBeGreaterThan(0);
    for (const service of services) for (const value of Object.values(service)) expect(value).toBeTypeOf("string");
  });

  it("of the enhancement services are the shell's, key for key", () => {
    const shell = Object.fromEntries(
      services.filter((s) => s.field === "").map((s) => [s.storeKey, s.defaultAddress] as const),
    );
    expect(shell).toEqual({ ...DEFAULT_SERVICE_ADDRESSES });
  });

  it("of the support record's fields the shell reads are the page's", () => {
    const fields = services.filter((s) => s.field !== "");
    expect(fields.length).toBeGreaterThan(0);
    for (const service of fields) {
      expect(service.storeKey).toBe(OUTSIDE_ADDRESSES_KEY);
      expect(DEFAULT_OUTSIDE_ADDRESSES[service.field as keyof typeof DEFAULT_OUTSIDE_ADDRESSES]).toBe(
        service.defaultAddress,
      );
    }
  });
});
