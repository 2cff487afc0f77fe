import { describe, expect, it } from "vitest";
import { opensProfilePicker, scanActionEvents } from "@/lib/actionEventScan";
import type { ActionEvent } from "@/lib/records";

const event = (sequence: number, semanticAction = "submit", available = true): ActionEvent => ({
  sequence,
  semanticAction,
  available,
  unavailableReason: available ? null : "No safe direct binding",
  profile: "claude",
  adapterMode: "native",
  layer: "base",
});

describe("scanActionEvents", () => {
  it("handles new events in ascending sequence order whatever their arrival order", () => {
    const scan = scanActionEvents([event(7), event(5)], 4);
    expect(scan.events.map((e) => e.sequence)).toEqual([5, 7]);
    expect(scan.lastSequence).toBe(7);
    expect(scanActionEvents([event(7), event(5)], scan.lastSequence)).toEqual({ lastSequence: 7, events: [] });
  });

  it("skips events up to the last sequence seen and keeps it when nothing is new", () => {
    const ring = [event(3), event(4), event(5)];
    expect(scanActionEvents(ring, 4).events.map((e) => e.sequence)).toEqual([5]);
    expect(scanActionEvents([], 9)).toEqual({ lastSequence: 9, events: [] });
    expect(scanActionEvents(undefined, 2)).toEqual({ lastSequence: 2, events: [] });
  });

  it("opens the picker only for an available profile_picker action", () => {
    expect(opensProfilePicker(event(1, "profile_picker"))).toBe(true);
    expect(opensProfilePicker(event(1, "profile_picker", false))).toBe(false);
    expect(opensProfilePicker(event(1, "submit"))).toBe(false);
  });
});
