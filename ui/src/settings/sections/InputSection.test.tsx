// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { DEFAULT_INPUT_TUNING, inputTuningRefusalStore, inputTuningStore } from "@/settings/inputTuning";
import { InputSection } from "./InputSection";

// The settings file and the tuning operation behind a fake shell bridge; the
// tuning operation answers each call with the next of `refusals` (null: it
// goes through), and goes through once they are used up.
function fakeShell(stored: Record<string, unknown>, refusals: (string | null)[] = []) {
  const sent: unknown[] = [];
  Object.defineProperty(window, "webkit", {
    configurable: true,
    value: {
      messageHandlers: {
        kestrelon: {
          postMessage: async (message: string) => {
            const { cmd, args } = JSON.parse(message) as { cmd: string; args: { key?: string } };
            if (cmd === "plugin:store|get")
              return { ok: true, value: [stored[args.key!] ?? null, args.key! in stored] };
            if (cmd === "plugin:input|set_tuning") {
              sent.push(args);
              const refusal = refusals.shift() ?? null;
              return refusal === null ? { ok: true, value: null } : { ok: false, error: refusal };
            }
            return { ok: true, value: null };
          },
        },
      },
    },
  });
  return sent;
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
}

function thumbs(root: HTMLElement) {
  const [deadzone, threshold] = Array.from(root.querySelectorAll<HTMLElement>('[role="slider"]'));
  return { deadzone, threshold };
}

const refusalLine = (root: HTMLElement) => root.querySelector<HTMLElement>("[data-testid=tuning-error]");

const shown = (root: HTMLElement) => Array.from(root.querySelectorAll(".font-mono")).map((node) => node.textContent);

beforeAll(() => {
  // Radix measures the slider; jsdom has no layout to observe.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});
beforeEach(() => {
  inputTuningStore.set(DEFAULT_INPUT_TUNING);
  inputTuningRefusalStore.set(null);
});
afterEach(() => {
  cleanup();
  delete (window as { webkit?: unknown }).webkit;
});

describe("the Input Settings sliders", () => {
  it.each([
    ["stored values", { stickDeadzone: 0.3, triggerThreshold: 0.75 }, ["30%", "75%"], ["0.3", "0.75"]],
    ["nothing stored", {}, ["15%", "50%"], ["0.15", "0.5"]],
    ["out of range or not numbers", { stickDeadzone: 0.6, triggerThreshold: "0.7" }, ["15%", "50%"], ["0.15", "0.5"]],
    ["one of each", { stickDeadzone: -1, triggerThreshold: 0.1 }, ["15%", "10%"], ["0.15", "0.1"]],
  ])("show %s as Settings opens", async (_desc, stored, percentages, values) => {
    const sent = fakeShell(stored);
    const root = render(<InputSection />).container;
    await settle();
    expect(shown(root)).toEqual(percentages);
    const { deadzone, threshold } = thumbs(root);
    expect([deadzone.getAttribute("aria-valuenow"), threshold.getAttribute("aria-valuenow")]).toEqual(values);
    expect(sent).toEqual([]); // a fallback is never written back
  });

  it("keep their ranges and steps", async () => {
    fakeShell({});
    const { deadzone, threshold } = thumbs(render(<InputSection />).container);
    await settle();
    const range = (thumb: HTMLElement) => ["aria-valuemin", "aria-valuemax"].map((name) => thumb.getAttribute(name));
    expect(range(deadzone)).toEqual(["0", "0.5"]);
    expect(range(threshold)).toEqual(["0.1", "0.9"]);
  });

  it("send both values to the engine when one moves, and the R2 threshold follows", async () => {
    const sent = fakeShell({ stickDeadzone: 0.3, triggerThreshold: 0.5 });
    const root = render(<InputSection />).container;
    await settle();
    fireEvent.keyDown(thumbs(root).threshold, { key: "ArrowRight" });
    await settle();
    expect(sent).toEqual([{ stickDeadzone: 0.3, triggerThreshold: 0.55 }]);
    expect(shown(root)).toEqual(["30%", "55%"]);
    expect(inputTuningStore.get().triggerThreshold).toBe(0.55);
    fireEvent.keyDown(thumbs(root).deadzone, { key: "ArrowLeft" });
    await settle();
    expect(sent.at(-1)).toEqual({ stickDeadzone: 0.29, triggerThreshold: 0.55 });
  });

  it("go back to what the engine holds when the backend refuses, and say why under the sliders until a change goes through", async () => {
    const refusal = "Could not save the input settings: Read-only file system";
    const sent = fakeShell({ stickDeadzone: 0.2, triggerThreshold: 0.6 }, [
      refusal,
      "stickDeadzone must be a number from 0 to 0.5",
    ]);
    const root = render(<InputSection />).container;
    await settle();
    expect(refusalLine(root)).toBeNull();

    fireEvent.keyDown(thumbs(root).deadzone, { key: "ArrowRight" });
    await settle();
    expect(shown(root)).toEqual(["20%", "60%"]);
    expect(inputTuningStore.get()).toEqual({ stickDeadzone: 0.2, triggerThreshold: 0.6 });
    expect(refusalLine(root)?.getAttribute("role")).toBe("alert");
    expect(refusalLine(root)?.textContent).toBe(`Not changed: ${refusal}`);

    // A second refusal replaces the line rather than adding one.
    fireEvent.keyDown(thumbs(root).threshold, { key: "ArrowLeft" });
    await settle();
    expect(root.querySelectorAll("[data-testid=tuning-error]")).toHaveLength(1);
    expect(refusalLine(root)?.textContent).toBe("Not changed: stickDeadzone must be a number from 0 to 0.5");
    expect(shown(root)).toEqual(["20%", "60%"]);

    fireEvent.keyDown(thumbs(root).threshold, { key: "ArrowRight" });
    await settle();
    expect(sent.at(-1)).toEqual({ stickDeadzone: 0.2, triggerThreshold: 0.65 });
    expect(shown(root)).toEqual(["20%", "65%"]);
    expect(refusalLine(root)).toBeNull();
  });
});
