import { describe, expect, it } from "vitest";
import { NO_CONTROLLER, type ControllerState } from "@/lib/records";
import { labelLit, litInputs, litKey, regionLit } from "./lighting";

const pad = (over: Partial<ControllerState>): ControllerState => ({
  ...NO_CONTROLLER,
  connected: true,
  name: "Pad",
  ...over,
});

describe("lighting", () => {
  it.each([
    ["trigger at 0.3", { left_trigger: 0.3 }, "L2", false],
    ["trigger at 0.31", { left_trigger: 0.31 }, "L2", true],
    ["right trigger at 0.31", { right_trigger: 0.31 }, "R2", true],
    ["stick at 0.2 on both axes", { left_x: 0.2, left_y: -0.2 }, "leftStick", false],
    ["stick at 0.21 on one axis", { left_x: 0, left_y: -0.21 }, "leftStick", true],
    ["right stick at -0.21", { right_x: -0.21 }, "rightStick", true],
    ["null axis", { right_x: null }, "rightStick", false],
  ] as const)("%s", (_, axes, label, lit) => {
    expect(labelLit(litInputs(pad({ axes })), label)).toBe(lit);
  });

  it("lights the shapes of buttons, shoulders, d-pad directions and stick clicks", () => {
    const lit = litInputs(
      pad({ buttons: { south: true, left_shoulder: true, dpad_left: true, right_stick: true, east: false } }),
    );
    const lits = [
      "button-south",
      "button-south-arrow",
      "L1-shoulder-button",
      "dpad-left-button",
      "dpad-left-arrow",
      "right-stick-inner",
    ];
    for (const region of lits) expect(regionLit(lit, region), region).toBe(true);
    for (const region of ["button-east", "right-stick-outer", "dpad-up-button", "controller-body"])
      expect(regionLit(lit, region), region).toBe(false);
    expect(labelLit(lit, "dpad")).toBe(true);
    expect(labelLit(lit, "rightStick")).toBe(true);
    expect(labelLit(lit, "R1")).toBe(false);
  });

  it("lights nothing while no controller is connected", () => {
    const state = { ...NO_CONTROLLER, buttons: { south: true }, axes: { left_trigger: 1 } };
    expect(litInputs(state).size).toBe(0);
  });

  it("keys equal sets equally whatever their order", () => {
    const a = litInputs(pad({ buttons: { south: true, north: true } }));
    const b = litInputs(pad({ buttons: { north: true, south: true } }));
    expect(litKey(a)).toBe(litKey(b));
    expect(litKey(a)).not.toBe(litKey(litInputs(pad({ buttons: { south: true } }))));
  });
});
