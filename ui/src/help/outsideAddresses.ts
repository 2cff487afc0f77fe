// Every address outside the app that the help surfaces point at. They are
// settings (settings-store key `supportSettings`); a missing or unusable value
// takes its default. The desktop shell reads `supportBaseUrl` from the same
// record to decide which origin the help frame may load, so the record is
// written back whenever the store lacks any of it.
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

// Reads the addresses; writes the complete record back when the stored one
// differs, so that the shell sees the same support address as the page. A
// store failure leaves the defaults (or what was read).
export async function loadOutsideAddresses(store: AddressStore | null): Promise<OutsideAddresses> {
  if (!store) return DEFAULT_OUTSIDE_ADDRESSES;
  let stored: unknown;
  try {
    stored = await store.get(OUTSIDE_ADDRESSES_KEY);
  } catch {
    return DEFAULT_OUTSIDE_ADDRESSES;
  }
  const addresses = readOutsideAddresses(stored);
  const complete =
    stored &&
    typeof stored === "object" &&
    FIELDS.every((f) => (stored as Record<string, unknown>)[f] === addresses[f]);
  if (!complete) {
    try {
      await store.set(OUTSIDE_ADDRESSES_KEY, { ...(stored as object), ...addresses });
      await store.save();
    } catch {
      // The page still works with these addresses; only the frame may be refused.
    }
  }
  return addresses;
}
