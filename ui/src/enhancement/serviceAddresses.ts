// The base addresses of the two enhancement services, as settings-store keys.
// A missing or unusable value takes the default; missing keys are written
// back so the settings file shows what is in use. The desktop shell reads the
// same keys, with the same defaults, to allow the page's requests to exactly
// these two origins (src/core/bridge/page_policy.h; pagePolicy.test.ts holds
// the two tables to each other).
//
//   const addresses = await loadServiceAddresses(store);
//   addresses.geminiApiBaseUrl; // "https://generativelanguage.googleapis.com"

import { isWebAddress, MAKER_SITE, type AddressStore } from "@/lib/webAddress";

export interface ServiceAddresses {
  geminiApiBaseUrl: string;
  enhancementServiceBaseUrl: string;
}

export const DEFAULT_SERVICE_ADDRESSES: ServiceAddresses = Object.freeze({
  geminiApiBaseUrl: "https://generativelanguage.googleapis.com",
  enhancementServiceBaseUrl: MAKER_SITE,
});

const KEYS = Object.keys(DEFAULT_SERVICE_ADDRESSES) as (keyof ServiceAddresses)[];

export type { AddressStore };

export async function loadServiceAddresses(store: AddressStore | null): Promise<ServiceAddresses> {
  const addresses = { ...DEFAULT_SERVICE_ADDRESSES };
  if (!store) return addresses;
  let missing = false;
  try {
    for (const key of KEYS) {
      const value = await store.get<unknown>(key);
      if (value === undefined) missing = true;
      if (typeof value === "string" && isWebAddress(value.trim())) addresses[key] = value.trim();
    }
  } catch {
    return addresses;
  }
  if (missing) {
    try {
      for (const key of KEYS) if ((await store.get(key)) === undefined) await store.set(key, addresses[key]);
      await store.save();
    } catch {
      // The defaults are in use either way; the shell assumes them too.
    }
  }
  return addresses;
}
