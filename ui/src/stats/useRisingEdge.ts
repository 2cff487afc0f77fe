import { useEffect, useRef } from "react";

// Runs `onRise` when `flag` changes from false to true between two screen
// updates. The first value seen counts as a change from false, so a
// controller found by the first poll counts as connecting.
export function useRisingEdge(flag: boolean, onRise: () => void): void {
  const previous = useRef(false);
  const handler = useRef(onRise);
  handler.current = onRise;
  useEffect(() => {
    const was = previous.current;
    previous.current = flag;
    if (!was && flag) handler.current();
  }, [flag]);
}
