// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { HelpWidget } from "@/help/HelpWidget";
import { DEFAULT_OUTSIDE_ADDRESSES } from "@/help/outsideAddresses";
import { UnopenedLinkDialog } from "@/frame/UnopenedLinkDialog";
import { unopenedLinkStore } from "@/lib/outsideLink";

const addresses = { ...DEFAULT_OUTSIDE_ADDRESSES, supportBaseUrl: "http://127.0.0.1:8123" };

function post(origin: string, source: unknown, data: unknown = { type: "support:close" }) {
  act(() => {
    window.dispatchEvent(new MessageEvent("message", { origin, source: source as Window, data }));
  });
}

// The dialog gives the focus back on a timer once it has closed.
function settle() {
  act(() => vi.runAllTimers());
}

function escape() {
  fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
  settle();
}

// By its hook: while the dialog is open the button is hidden with the rest of the page.
const helpButton = () => screen.getByTestId("help-button");
const helpShown = () => !screen.getByTestId("help-layer").hidden;

// The page around the widget: something focusable the dialog must hide.
function renderInPage(extra: React.ReactNode = null) {
  return render(
    <>
      <button type="button">Page button</button>
      <HelpWidget addresses={addresses} openLink={() => {}} />
      {extra}
    </>,
  );
}

describe("help widget", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    unopenedLinkStore.set(null);
    vi.useRealTimers();
  });

  it("loads the frame on the first opening and keeps it, closing on support:close from the frame only", () => {
    const opened: string[] = [];
    render(<HelpWidget addresses={addresses} openLink={(url) => opened.push(url)} />);
    const button = helpButton();
    expect(screen.getByRole("button", { name: "Help" })).toBe(button);
    expect(screen.queryByTitle("Support chat")).toBeNull();

    fireEvent.click(button);
    settle();
    const frame = screen.getByTitle("Support chat") as HTMLIFrameElement;
    expect(frame.getAttribute("src")).toBe("http://127.0.0.1:8123/support/kestrelon?locale=en");
    expect(frame.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(button.getAttribute("aria-expanded")).toBe("true");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close help" }));

    post("http://127.0.0.1:9999", frame.contentWindow);
    post("http://127.0.0.1:8123", window);
    expect(helpShown()).toBe(true);

    post("http://127.0.0.1:8123", frame.contentWindow);
    settle();
    expect(helpShown()).toBe(false);
    expect(button.getAttribute("aria-expanded")).toBe("false");
    expect(document.activeElement).toBe(button);

    fireEvent.click(button);
    settle();
    expect(screen.getByTitle("Support chat")).toBe(frame);
    expect(frame.isConnected).toBe(true);
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close help" }));
    escape();
    expect(helpShown()).toBe(false);
    expect(document.activeElement).toBe(button);

    fireEvent.click(button);
    settle();
    fireEvent.click(screen.getByText("Not loading? Open help in a new tab"));
    fireEvent.click(screen.getByText("Contact support directly"));
    expect(opened).toEqual([
      "http://127.0.0.1:8123/support/kestrelon?locale=en",
      DEFAULT_OUTSIDE_ADDRESSES.supportContact,
    ]);
    fireEvent.click(screen.getByRole("button", { name: "Close help" }));
    settle();
    expect(helpShown()).toBe(false);
    expect(screen.getByTitle("Support chat")).toBe(frame);
    expect(document.activeElement).toBe(button);
  });

  it("is a labelled modal dialog that hides the page only while it is open", () => {
    renderInPage();
    const page = screen.getByRole("button", { name: "Page button" });
    fireEvent.click(helpButton());
    settle();
    const dialog = screen.getByRole("dialog", { name: "Help" });
    expect(dialog.contains(document.activeElement)).toBe(true);
    expect(page.closest("[aria-hidden=true]")).not.toBeNull();
    expect(dialog.closest("[aria-hidden=true]")).toBeNull();

    escape();
    expect(page.closest("[aria-hidden=true]")).toBeNull();
    expect(helpButton().closest("[aria-hidden=true]")).toBeNull();
    // Closed, the kept dialog leaves Escape to the page.
    const pageEscape = vi.fn((event: KeyboardEvent) => event.defaultPrevented);
    document.addEventListener("keydown", pageEscape);
    fireEvent.keyDown(page, { key: "Escape" });
    document.removeEventListener("keydown", pageEscape);
    expect(pageEscape).toHaveReturnedWith(false);

    fireEvent.click(helpButton());
    settle();
    expect(page.closest("[aria-hidden=true]")).not.toBeNull();
  });

  it("keeps Tab inside the dialog", () => {
    renderInPage();
    fireEvent.click(helpButton());
    settle();
    const close = screen.getByRole("button", { name: "Close help" });
    const last = screen.getByText("Contact support directly");
    last.focus();
    fireEvent.keyDown(last, { key: "Tab" });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(close, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(last);
  });

  it("leaves a dialog above it to take Escape alone", () => {
    renderInPage(<UnopenedLinkDialog />);
    fireEvent.click(helpButton());
    settle();
    act(() => unopenedLinkStore.set({ url: "https://example.com/help", error: "No handler" }));
    settle();
    expect(screen.getByTestId("unopened-link")).toBeTruthy();

    escape();
    expect(screen.queryByTestId("unopened-link")).toBeNull();
    expect(helpShown()).toBe(true);
    expect(helpButton().getAttribute("aria-expanded")).toBe("true");

    escape();
    expect(helpShown()).toBe(false);
    expect(document.activeElement).toBe(helpButton());
  });

  it("offers no contact link for a plain http contact", () => {
    render(<HelpWidget addresses={{ ...addresses, supportContact: "http://example.com/contact" }} />);
    fireEvent.click(helpButton());
    settle();
    expect(screen.queryByText("Contact support directly")).toBeNull();
  });
});
