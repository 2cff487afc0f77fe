// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { HelpWidget } from "@/help/HelpWidget";
import { DEFAULT_OUTSIDE_ADDRESSES } from "@/help/outsideAddresses";

const addresses = { ...DEFAULT_OUTSIDE_ADDRESSES, supportBaseUrl: "http://127.0.0.1:8123" };

function post(origin: string, source: unknown, data: unknown = { type: "support:close" }) {
  act(() => {
    window.dispatchEvent(new MessageEvent("message", { origin, source: source as Window, data }));
  });
}

describe("help widget", () => {
  afterEach(cleanup);

  it("loads the frame on the first opening and keeps it, closing on support:close from the frame only", () => {
    const opened: string[] = [];
    render(<HelpWidget addresses={addresses} openLink={(url) => opened.push(url)} />);
    const button = screen.getByRole("button", { name: "Help" });
    expect(screen.queryByTitle("Support chat")).toBeNull();

    fireEvent.click(button);
    const frame = screen.getByTitle("Support chat") as HTMLIFrameElement;
    expect(frame.getAttribute("src")).toBe("http://127.0.0.1:8123/support/kestrelon?locale=en");
    expect(frame.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(button.getAttribute("aria-expanded")).toBe("true");
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Close help" }));

    post("http://127.0.0.1:9999", frame.contentWindow);
    post("http://127.0.0.1:8123", window);
    expect(screen.getByRole("dialog", { hidden: true }).closest("[hidden]")).toBeNull();

    post("http://127.0.0.1:8123", frame.contentWindow);
    expect(screen.getByTestId("help-layer").hidden).toBe(true);
    expect(document.activeElement).toBe(button);

    fireEvent.click(button);
    expect(screen.getByTitle("Support chat")).toBe(frame);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByTestId("help-layer").hidden).toBe(true);
    expect(document.activeElement).toBe(button);

    fireEvent.click(button);
    fireEvent.click(screen.getByText("Not loading? Open help in a new tab"));
    fireEvent.click(screen.getByText("Contact support directly"));
    expect(opened).toEqual([
      "http://127.0.0.1:8123/support/kestrelon?locale=en",
      DEFAULT_OUTSIDE_ADDRESSES.supportContact,
    ]);
  });

  it("offers no contact link for a plain http contact", () => {
    render(<HelpWidget addresses={{ ...addresses, supportContact: "http://example.com/contact" }} />);
    fireEvent.click(screen.getByRole("button", { name: "Help" }));
    expect(screen.queryByText("Contact support directly")).toBeNull();
  });
});
