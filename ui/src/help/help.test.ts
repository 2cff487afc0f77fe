import { describe, expect, it } from "vitest";
import {
  DEFAULT_OUTSIDE_ADDRESSES,
  OUTSIDE_ADDRESSES_KEY,
  loadOutsideAddresses,
  readOutsideAddresses,
  type AddressStore,
} from "@/help/outsideAddresses";
import { contactLink, helpDialogSize, isSupportClose, supportOrigin, supportPageUrl } from "@/help/supportFrame";

describe("support frame", () => {
  it("builds the page address under the base address", () => {
    expect(supportPageUrl("https://kestrelon.dev")).toBe("https://kestrelon.dev/support/kestrelon?locale=en");
    expect(supportPageUrl("http://127.0.0.1:8123/")).toBe("http://127.0.0.1:8123/support/kestrelon?locale=en");
    expect(supportPageUrl("https://example.com/help/")).toBe("https://example.com/help/support/kestrelon?locale=en");
    expect(supportOrigin("https://example.com/help/")).toBe("https://example.com");
    expect(supportOrigin("not an address")).toBeNull();
  });

  it("takes support:close only from the support origin and the frame's own window", () => {
    const frame = {};
    const other = {};
    const origin = "http://127.0.0.1:8123";
    const message = { origin, source: frame, data: { type: "support:close" } };
    expect(isSupportClose(message as never, origin, frame)).toBe(true);
    expect(isSupportClose({ ...message, origin: "http://127.0.0.1:8124" } as never, origin, frame)).toBe(false);
    expect(isSupportClose({ ...message, source: other } as never, origin, frame)).toBe(false);
    expect(isSupportClose({ ...message, data: "support:close" } as never, origin, frame)).toBe(false);
    expect(isSupportClose({ ...message, data: { type: "support:open" } } as never, origin, frame)).toBe(false);
    expect(isSupportClose(message as never, origin, null)).toBe(false);
  });

  it.each([
    ["https://kestrelon.dev/contact", "https://kestrelon.dev/contact"],
    ["mailto:support@kestrelon.dev", "mailto:support@kestrelon.dev"],
    ["http://kestrelon.dev/contact", null],
    ["javascript:alert(1)", null],
    ["", null],
  ])("offers contact %j as %j", (contact, expected) => {
    expect(contactLink(contact)).toBe(expected);
  });

  it("sizes the dialog to the window and the frame to the dialog", () => {
    expect(helpDialogSize(1200, 800, true)).toEqual({ width: 440, height: 720, frameHeight: 576 });
    expect(helpDialogSize(400, 500, false)).toEqual({ width: 368, height: 468, frameHeight: 368 });
  });
});

describe("outside addresses", () => {
  it("lays a stored record over the defaults, refusing unusable values", () => {
    expect(readOutsideAddresses(undefined)).toEqual(DEFAULT_OUTSIDE_ADDRESSES);
    expect(
      readOutsideAddresses({
        supportBaseUrl: " http://127.0.0.1:8123 ",
        supportContact: "javascript:alert(1)",
        issueTrackerUrl: 42,
        archWikiGamepadUrl: "file:///etc/passwd",
      }),
    ).toEqual({ ...DEFAULT_OUTSIDE_ADDRESSES, supportBaseUrl: "http://127.0.0.1:8123" });
  });

  function memoryStore(initial: Record<string, unknown>, failing = false) {
    const data = { ...initial };
    let saves = 0;
    const store: AddressStore = {
      get: async <T>(key: string) => {
        if (failing) throw "store failed";
        return data[key] as T;
      },
      set: async (key, value) => void (data[key] = value),
      save: async () => void saves++,
    };
    return { store, data, saves: () => saves };
  }

  // A string was spread into {"0":"h","1":"t",...} and saved over the user's setting.
  it.each([
    ["a string", "https://x.example"],
    ["an array", ["https://x.example"]],
    ["a number", 3],
    ["null", null],
  ])("leaves a record stored as %s as it is and uses the defaults", async (_, stored) => {
    const wrong = memoryStore({ [OUTSIDE_ADDRESSES_KEY]: stored });
    expect(await loadOutsideAddresses(wrong.store)).toEqual(DEFAULT_OUTSIDE_ADDRESSES);
    expect(wrong.data[OUTSIDE_ADDRESSES_KEY]).toEqual(stored);
    expect(wrong.saves()).toBe(0);
  });

  it("writes missing fields back with their defaults and keeps what the user wrote", async () => {
    const fresh = memoryStore({});
    expect(await loadOutsideAddresses(fresh.store)).toEqual(DEFAULT_OUTSIDE_ADDRESSES);
    expect(fresh.data[OUTSIDE_ADDRESSES_KEY]).toEqual(DEFAULT_OUTSIDE_ADDRESSES);
    expect(fresh.saves()).toBe(1);

    const complete = memoryStore({ [OUTSIDE_ADDRESSES_KEY]: { ...DEFAULT_OUTSIDE_ADDRESSES } });
    await loadOutsideAddresses(complete.store);
    expect(complete.saves()).toBe(0);

    const partial = memoryStore({ [OUTSIDE_ADDRESSES_KEY]: { supportBaseUrl: 42, extra: "mine" } });
    expect(await loadOutsideAddresses(partial.store)).toEqual(DEFAULT_OUTSIDE_ADDRESSES);
    expect(partial.data[OUTSIDE_ADDRESSES_KEY]).toEqual({
      ...DEFAULT_OUTSIDE_ADDRESSES,
      supportBaseUrl: 42,
      extra: "mine",
    });

    const failing = memoryStore({}, true);
    expect(await loadOutsideAddresses(failing.store)).toEqual(DEFAULT_OUTSIDE_ADDRESSES);
    expect(await loadOutsideAddresses(null)).toEqual(DEFAULT_OUTSIDE_ADDRESSES);
  });
});
