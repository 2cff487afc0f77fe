import { useEffect, useState } from "react";
import { Store } from "@/lib/bridge";
import { DEFAULT_OUTSIDE_ADDRESSES, loadOutsideAddresses, type OutsideAddresses } from "@/help/outsideAddresses";

const SETTINGS_FILE = "kestrelon-settings.json";

// The outside addresses from the settings store, the defaults until read.
export function useOutsideAddresses(): OutsideAddresses {
  const [addresses, setAddresses] = useState<OutsideAddresses>(DEFAULT_OUTSIDE_ADDRESSES);
  useEffect(() => {
    let live = true;
    Store.load(SETTINGS_FILE)
      .catch(() => null)
      .then(loadOutsideAddresses)
      .then((read) => live && setAddresses(read));
    return () => {
      live = false;
    };
  }, []);
  return addresses;
}
