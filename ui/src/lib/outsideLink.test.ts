import { describe, expect, it } from "vitest";
import { openOutsideLink, type UnopenedLink } from "./outsideLink";

describe("outside links", () => {
  it("opens through the shell, and shows the address when the shell fails", async () => {
    const opened: string[] = [];
    const shown: UnopenedLink[] = [];
    const logged: unknown[][] = [];
    const deps = {
      shellOpen: async (url: string) => {
        if (url.includes("refused")) throw "Operation not supported";
        opened.push(url);
      },
      showUnopened: (link: UnopenedLink) => void shown.push(link),
      logError: (...args: unknown[]) => void logged.push(args),
    };
    await openOutsideLink("https://example.com/ok", deps);
    await openOutsideLink("https://example.com/refused", deps);
    expect(opened).toEqual(["https://example.com/ok"]);
    expect(shown).toEqual([{ url: "https://example.com/refused", error: "Operation not supported" }]);
    expect(logged).toEqual([["Failed to open URL:", "Operation not supported"]]);
  });
});
