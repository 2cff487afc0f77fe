import { describe, expect, it, vi } from "vitest";
import { consoleMessage, forwardConsoleErrors } from "./consoleForwarding";

describe("console errors into the app's log", () => {
  it.each([
    [
      "strings joined by spaces",
      ["Failed to open URL:", "Operation not supported"],
      "Failed to open URL: Operation not supported",
    ],
    ["a record as JSON", ["Bad answer", { ok: false, code: 3 }], 'Bad answer {"ok":false,"code":3}'],
    ["numbers and undefined", [1, undefined], "1 undefined"],
  ])("writes %s", (_what, args, want) => {
    expect(consoleMessage(args)).toBe(want);
  });

  it("writes an error with its message, and a cyclic value without failing", () => {
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(consoleMessage([new TypeError("x is undefined")])).toContain("x is undefined");
    expect(consoleMessage([cyclic])).toBe("[object Object]");
  });

  it("keeps the console, sends each error once, and drops a failed send quietly", async () => {
    const seen: unknown[][] = [];
    const target = { error: (...args: unknown[]) => void seen.push(args) };
    const send = vi.fn().mockRejectedValueOnce("bridge gone").mockResolvedValue(null);
    const stop = forwardConsoleErrors(target, send);
    target.error("first", 1);
    target.error("second");
    await Promise.resolve();
    expect(seen).toEqual([["first", 1], ["second"]]);
    expect(send.mock.calls).toEqual([["first 1"], ["second"]]);
    stop();
    target.error("third");
    expect(send).toHaveBeenCalledTimes(2);
  });
});
