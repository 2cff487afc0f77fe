// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { NO_CONTROLLER, type ControllerState } from "@/lib/records";
import { Dashboard } from "./Dashboard";
import { REGION_INPUTS } from "./lighting";

const IDLE = {
  recordingActive: false,
  locked: false,
  listening: false,
  speaking: false,
  finalText: "",
  interimText: "",
};

function renderDashboard(controller: ControllerState, locked = false, paused = false) {
  return render(
    <Dashboard
      profile="codex"
      variant="unknown"
      adapterMode="native"
      controller={controller}
      accent="#10a37f"
      dictation={{ ...IDLE, locked }}
      paused={paused}
    />,
  ).container;
}

describe("dashboard DOM hooks", () => {
  it("mark labels, regions, chips and the hold bar for scripts", () => {
    const root = renderDashboard({
      ...NO_CONTROLLER,
      connected: true,
      name: "Pad",
      buttons: { south: true },
      axes: { left_trigger: 0.9 },
      layer_active: true,
      interrupt_hold_progress: 0.5,
      last_action: "safe_recovery",
      last_action_unavailable_reason: "No safe direct recovery binding",
    });
    const labels = [...root.querySelectorAll("[data-label]")];
    expect(labels).toHaveLength(13);
    const north = root.querySelector('[data-label="north"]')!;
    expect(north.getAttribute("data-available")).toBe("false");
    expect(north.getAttribute("title")).toBe("No safe direct binding");
    expect(root.querySelector('[data-label="south"]')!.getAttribute("data-lit")).toBe("true");
    expect(root.querySelector('[data-label="south"]')!.hasAttribute("title")).toBe(false);
    for (const region of Object.keys(REGION_INPUTS)) expect(root.querySelector(`#${region}`), region).not.toBeNull();
    expect(root.querySelector("#button-south")!.getAttribute("data-lit")).toBe("true");
    expect(root.querySelector("#L2-trigger")!.getAttribute("data-lit")).toBe("true");
    expect(root.querySelector("#button-east")!.getAttribute("data-lit")).toBe("false");
    expect(root.querySelector('[data-chip="layer"]')!.textContent).toBe("L2 command layer");
    expect(root.querySelector('[data-chip="last-action"]')!.textContent).toBe(
      "safe recovery unavailable: No safe direct recovery binding",
    );
    expect(root.querySelector('[data-testid="interrupt-hold"]')!.textContent).toContain("50%");
  });

  it("show nothing lit, no hold bar and no lock chip while idle", () => {
    const root = renderDashboard({ ...NO_CONTROLLER, buttons: { south: true }, interrupt_hold_progress: 1 });
    expect(root.querySelectorAll('[data-lit="true"]')).toHaveLength(0);
    expect(root.querySelector('[data-testid="interrupt-hold"]')).toBeNull();
    expect(root.querySelector('[data-chip="dictation-lock"]')).toBeNull();
    expect(root.textContent).toContain("No Controller Connected");
    expect(root.textContent).toContain("Connect a controller to see live input preview");
  });

  it("show the locked R2 label and chip while dictation is locked", () => {
    const root = renderDashboard(NO_CONTROLLER, true);
    expect(root.querySelector('[data-chip="dictation-lock"]')!.textContent).toBe("Dictation locked");
    expect(root.querySelector('[data-label="R2"]')!.textContent).toContain("Dictation locked");
    expect(root.querySelector('[data-label="R2"]')!.textContent).toContain("TOGGLE");
  });

  it("tell apart a paused mapping, a preview and a live one", () => {
    const pressing = { ...NO_CONTROLLER, connected: true, name: "Pad", buttons: { south: true } };
    const cases = [
      { name: "live", state: pressing, paused: false, chip: null, labelLit: "true" },
      { name: "preview", state: { ...pressing, preview: true }, paused: false, chip: "preview", labelLit: "true" },
      { name: "paused", state: pressing, paused: true, chip: "paused", labelLit: "false" },
      { name: "paused wins", state: { ...pressing, preview: true }, paused: true, chip: "paused", labelLit: "false" },
    ];
    for (const c of cases) {
      cleanup(); // the drawing's ids are unique per document
      const root = renderDashboard(c.state, false, c.paused);
      const chips = ["paused", "preview"].filter((kind) => root.querySelector(`[data-chip="${kind}"]`));
      expect(chips, c.name).toEqual(c.chip ? [c.chip] : []);
      if (c.chip === "preview")
        expect(root.querySelector('[data-chip="preview"]')!.textContent).toBe("Preview: keys go to other windows");
      if (c.chip === "paused") expect(root.querySelector('[data-chip="paused"]')!.textContent).toBe("Mapping paused");
      expect(root.querySelector('[data-label="south"]')!.getAttribute("data-lit"), c.name).toBe(c.labelLit);
      // The drawing still shows the press.
      expect(root.querySelector("#button-south")!.getAttribute("data-lit"), c.name).toBe("true");
    }
  });
});

describe("dashboard keys line", () => {
  afterEach(() => {
    delete (window as { __KESTRELON__?: unknown }).__KESTRELON__;
  });

  function withKeysUnavailable(reason: string | null) {
    Object.defineProperty(window, "__KESTRELON__", {
      configurable: true,
      value: { os: { platform: "linux", keys_unavailable: reason }, listeners: new Map(), emit() {} },
    });
  }

  it("says in one line why keys cannot reach the focused window", () => {
    const reason =
      "Keys cannot reach the focused window in the Wayland session wayland-1: DISPLAY is not set for XTest";
    withKeysUnavailable(reason);
    const line = renderDashboard(NO_CONTROLLER).querySelector('[data-testid="keys-unavailable"]');
    expect(line?.textContent).toBe(reason);
  });

  it("shows no line while keys have a path", () => {
    withKeysUnavailable(null);
    expect(renderDashboard(NO_CONTROLLER).querySelector('[data-testid="keys-unavailable"]')).toBeNull();
  });
});
