// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { SystemSection } from "./SystemSection";

// A settings store behind a fake shell bridge: what the section reads and writes.
function fakeStore(initial: Record<string, unknown>) {
  const values = new Map(Object.entries(initial));
  const saved: Record<string, unknown>[] = [];
  Object.defineProperty(window, "webkit", {
    configurable: true,
    value: {
      messageHandlers: {
        kestrelon: {
          postMessage: async (message: string) => {
            const { cmd, args } = JSON.parse(message) as { cmd: string; args: { key?: string; value?: unknown } };
            if (cmd === "plugin:store|get")
              return { ok: true, value: [values.get(args.key!) ?? null, values.has(args.key!)] };
            if (cmd === "plugin:store|set") values.set(args.key!, args.value);
            if (cmd === "plugin:store|save") saved.push(Object.fromEntries(values));
            return { ok: true, value: null };
          },
        },
      },
    },
  });
  return { values, saved };
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
}

afterEach(() => {
  cleanup();
  delete (window as { webkit?: unknown }).webkit;
});

describe("the System section's GNOME opt-in", () => {
  it("is labelled as GNOME-internal, says where it applies, and stores the choice", async () => {
    const store = fakeStore({ gnomeInternalRemoteDesktop: true });
    const root = render(<SystemSection />).container;
    await settle();
    const box = root.querySelector<HTMLInputElement>('[data-setting="gnomeInternalRemoteDesktop"]')!;
    expect(box.checked).toBe(true);
    expect(box.closest("label")?.textContent).toBe("Use GNOME's internal remote-desktop interface");
    const hint = root.querySelector(`#${box.getAttribute("aria-describedby")}`)?.textContent ?? "";
    expect(hint).toContain("GNOME on Wayland only");
    expect(hint).toContain("GNOME-internal");
    expect(hint).toContain("next time Kestrelon starts");

    fireEvent.click(box);
    await settle();
    expect(store.values.get("gnomeInternalRemoteDesktop")).toBe(false);
    expect(store.saved.at(-1)).toMatchObject({ gnomeInternalRemoteDesktop: false });
    expect(box.checked).toBe(false);
  });
});
