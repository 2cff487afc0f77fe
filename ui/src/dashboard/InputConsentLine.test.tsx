// @vitest-environment jsdom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { UNKNOWN_WINDOW } from "@/lib/records";
import type { InputConsent } from "@/lib/inputConsent";
import { ActiveWindowCard } from "./ActiveWindowCard";
import { InputConsentLine } from "./InputConsentLine";

const REFUSED = "Kestrelon cannot send keys until you allow remote interaction";

// A shell whose input consent starts in `state`; records the calls and lets
// the test raise the "input:consent" event as the backend would.
function fakeShell(initial: InputConsent, problems: string[] = []) {
  const calls: string[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  let consent = initial;
  Object.defineProperty(window, "__KESTRELON__", {
    configurable: true,
    value: { os: { platform: "linux", desktop_problems: problems }, listeners, emit() {} },
  });
  Object.defineProperty(window, "webkit", {
    configurable: true,
    value: {
      messageHandlers: {
        kestrelon: {
          postMessage: async (message: string) => {
            const { cmd } = JSON.parse(message) as { cmd: string };
            calls.push(cmd);
            if (cmd === "plugin:input|consent") return { ok: true, value: consent };
            return { ok: true, value: null };
          },
        },
      },
    },
  });
  return {
    calls,
    asks: () => calls.filter((cmd) => cmd === "plugin:input|ask_consent").length,
    change(next: InputConsent) {
      consent = next;
      for (const handler of listeners.get("input:consent") ?? []) handler(next);
    },
  };
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}

afterEach(() => {
  cleanup();
  delete (window as { __KESTRELON__?: unknown }).__KESTRELON__;
  delete (window as { webkit?: unknown }).webkit;
});

describe("the input consent line", () => {
  it("explains the dialog before asking for it, once, and follows the answer", async () => {
    const explanation = "GNOME will ask whether Kestrelon may use remote interaction: ...";
    const shell = fakeShell({ state: "not_asked", text: explanation });
    const root = render(<InputConsentLine />).container;
    await settle();
    expect(root.querySelector('[data-testid="input-consent-text"]')?.textContent).toBe(explanation);
    expect(shell.asks()).toBe(1);

    await act(async () => shell.change({ state: "asking", text: "GNOME is asking ..." }));
    expect(root.querySelector('[data-testid="input-consent"]')?.getAttribute("data-state")).toBe("asking");
    expect(root.querySelector('[data-testid="input-consent-ask"]')).toBeNull();
    expect(shell.asks()).toBe(1);

    await act(async () => shell.change({ state: "allowed", text: "" }));
    expect(root.querySelector('[data-testid="input-consent"]')).toBeNull();
  });

  it.each([
    ["refused", REFUSED],
    ["failed", "Kestrelon cannot send keys: GNOME could not ask for remote interaction (no portal)"],
  ] as const)("after %s says so exactly and asks again only on request", async (state, text) => {
    const shell = fakeShell({ state, text });
    const root = render(<InputConsentLine />).container;
    await settle();
    expect(root.querySelector('[data-testid="input-consent-text"]')?.textContent).toBe(text);
    expect(shell.asks()).toBe(0);
    fireEvent.click(root.querySelector('[data-testid="input-consent-ask"]')!);
    await settle();
    expect(shell.asks()).toBe(1);
  });

  it("shows nothing and asks nothing where keys need no consent", async () => {
    const shell = fakeShell({ state: "allowed", text: "" });
    const root = render(<InputConsentLine />).container;
    await settle();
    expect(root.querySelector('[data-testid="input-consent"]')).toBeNull();
    expect(shell.asks()).toBe(0);
  });
});

describe("the Active Window card's desktop problems", () => {
  it("shows each start-up problem in full, and none when there is none", () => {
    const problems = [
      "GNOME Shell does not report the focused window: enable Kestrelon's shell extension with " +
        "`gnome-extensions enable kestrelon-focus@kestrelon.dev`; after installing Kestrelon, log out and back in first",
      "KWin did not offer its window list to /usr/bin/kestrelon: a desktop entry ...",
    ];
    fakeShell({ state: "allowed", text: "" }, problems);
    let root = render(<ActiveWindowCard context={UNKNOWN_WINDOW} platform="linux" />).container;
    expect([...root.querySelectorAll('[data-testid="desktop-problem"]')].map((p) => p.textContent)).toEqual(problems);
    cleanup();
    fakeShell({ state: "allowed", text: "" }, []);
    root = render(<ActiveWindowCard context={UNKNOWN_WINDOW} platform="linux" />).container;
    expect(root.querySelector('[data-testid="desktop-problem"]')).toBeNull();
  });
});
