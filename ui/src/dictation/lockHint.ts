// The dictation-lock hint is shown on the first three starts: each start
// reads the counter in web storage and, while it is below 3 (or unreadable
// as a number), arms the hint and stores the count plus one. When web storage
// fails the hint is armed and nothing is stored.
//
//   const armed = armLockHint(window.localStorage); // once per start

export const LOCK_HINT_KEY = "kestrelon-voice-lock-education";
export const LOCK_HINT_STARTS = 3;

export function armLockHint(storage: Pick<Storage, "getItem" | "setItem">): boolean {
  try {
    const stored = storage.getItem(LOCK_HINT_KEY);
    const count = stored === null || stored.trim() === "" ? NaN : Number(stored);
    if (Number.isNaN(count)) {
      storage.setItem(LOCK_HINT_KEY, "1");
      return true;
    }
    if (count >= LOCK_HINT_STARTS) return false;
    storage.setItem(LOCK_HINT_KEY, String(count + 1));
    return true;
  } catch {
    return true;
  }
}
