// Outside addresses the page keeps as settings: the one validity rule they
// share, the maker's site they default to, and the slice of the settings
// store their loaders use.

export const MAKER_SITE = "https://kestrelon.dev";

// An http or https address with a host; anything else falls back to a default.
export function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text);
    return (url.protocol === "https:" || url.protocol === "http:") && url.hostname !== "";
  } catch {
    return false;
  }
}

export interface AddressStore {
  get<T>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}
