import { useEffect, useState } from "react";
import { openSettingsStore } from "@/lib/persistedState";
import { DEFAULT_OUTSIDE_ADDRESSES, loadOutsideAddresses, type OutsideAddresses } from "@/help/outsideAddresses";

// The outside addresses from the settings store, the defaults until read.
export function useOutsideAddresses(): OutsideAddresses {
  const [addresses, setAddresses] = useState<OutsideAddresses>(DEFAULT_OUTSIDE_ADDRESSES);
  useEffect(() => {
    let live = true;
    openSettingsStore()
      .catch(() => null)
      .then(loadOutsideAddresses)
      .then((read) => live && setAddresses(read));
    return () => {
      live = false;
    };
  }, []);
  return addresses;
}
