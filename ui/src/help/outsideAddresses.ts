// Every address outside the app that the help surfaces point at. They are
// settings (settings-store key `supportSettings`); a missing or unusable value
// takes its default. The desktop shell reads `supportBaseUrl` from the same
// record, with the same default, to decide which origin the help frame may
// load. Missing fields are written back with their defaults so that the user
// finds them in the file; a value the user wrote is never written over.
//
//   const addresses = await loadOutsideAddresses(store);
//   supportPageUrl(addresses.supportBaseUrl); // "https://kestrelon.dev/support/kestrelon?locale=en"

import { isWebAddress, MAKER_SITE, type AddressStore } from "@/lib/webAddress";

export const OUTSIDE_ADDRESSES_KEY = "supportSettings";

export interface OutsideAddresses {
  // The support site; the help frame shows `/support/kestrelon?locale=en` under it.
  supportBaseUrl: string;
  // The product's support contact: a web address or a mailto: link.
  supportContact: string;
  // The public issue tracker ("Report Issue").
  issueTrackerUrl: string;
  // 8BitDo's online setup guide for the Ultimate and Pro 2 controllers.
  eightBitDoGuideUrl: string;
  // The Arch Wiki's gamepad page at its PlayStation section.
  archWikiGamepadUrl: string;
}

export const DEFAULT_OUTSIDE_ADDRESSES: OutsideAddresses = Object.freeze({
  supportBaseUrl: MAKER_SITE,
  supportContact: "mailto:support@kestrelon.dev",
  issueTrackerUrl: "https://github.com/kestrelon/kestrelon/issues",
  eightBitDoGuideUrl: "https://support.8bitdo.com/",
  archWikiGamepadUrl: "https://wiki.archlinux.org/title/Gamepad#PlayStation_3/4_controller",
});

const FIELDS = Object.keys(DEFAULT_OUTSIDE_ADDRESSES) as (keyof OutsideAddresses)[];

function isContact(text: string): boolean {
  return isWebAddress(text) || /^mailto:\S+@\S+$/.test(text);
}

// The stored value laid over the defaults, field by field.
export function readOutsideAddresses(stored: unknown): OutsideAddresses {
  const source = stored && typeof stored === "object" ? (stored as Record<string, unknown>) : {};
  const result = { ...DEFAULT_OUTSIDE_ADDRESSES };
  for (const field of FIELDS) {
    const value = source[field];
    if (typeof value !== "string") continue;
    const trimmed = value.trim();
    if (field === "supportContact" ? isContact(trimmed) : isWebAddress(trimmed)) result[field] = trimmed;
  }
  return result;
}

export type { AddressStore };

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Reads the addresses; when the stored record lacks some fields (or there is
// none), writes the missing ones with their defaults. A stored value of
// another type (a string, an array) is left as it is: spreading a string
// saved {"0":"h","1":"t",...} over the user's setting. A store failure leaves
// the defaults (or what was read).
export async function loadOutsideAddresses(store: AddressStore | null): Promise<OutsideAddresses> {
  if (!store) return DEFAULT_OUTSIDE_ADDRESSES;
  let stored: unknown;
  try {
    stored = await store.get(OUTSIDE_ADDRESSES_KEY);
  } catch {
    return DEFAULT_OUTSIDE_ADDRESSES;
  }
  const addresses = readOutsideAddresses(stored);
  if (stored !== undefined && !isRecord(stored)) return addresses;
  const record = stored ?? {};
  const missing = FIELDS.filter((field) => !(field in record));
  if (missing.length > 0) {
    try {
      const filled = Object.fromEntries(missing.map((field) => [field, DEFAULT_OUTSIDE_ADDRESSES[field]]));
      await store.set(OUTSIDE_ADDRESSES_KEY, { ...record, ...filled });
      await store.save();
    } catch {
      // The page still works with these addresses.
    }
  }
  return addresses;
}
