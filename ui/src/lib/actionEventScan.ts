import type { ActionEvent } from "@/lib/records";

// The scan of a controller state's action events: only events newer than the
// last sequence seen count, handled in ascending sequence order whatever order
// they arrive in. Returns the new last sequence seen (unchanged when nothing
// is new) and the new events in order.
//
//   scanActionEvents([{sequence: 7, ...}, {sequence: 5, ...}], 4)
//   // { lastSequence: 7, events: [event 5, event 7] }
export interface ActionEventScan {
  lastSequence: number;
  events: ActionEvent[];
}

export function scanActionEvents(events: readonly ActionEvent[] | undefined, lastSequence: number): ActionEventScan {
  const fresh = (events ?? []).filter((event) => event.sequence > lastSequence).sort((a, b) => a.sequence - b.sequence);
  return { lastSequence: fresh.length ? fresh[fresh.length - 1].sequence : lastSequence, events: fresh };
}

// An available `profile_picker` action asks the title bar's picker to open.
export const opensProfilePicker = (event: ActionEvent): boolean =>
  event.available && event.semanticAction === "profile_picker";
