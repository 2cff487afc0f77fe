import { afterEach, describe, expect, it, vi } from "vitest";
import { ConnectionCheck, MIN_CHECKING_MS, type CheckStatus } from "./connectionCheck";

afterEach(() => vi.useRealTimers());

function harness(answers: boolean[]) {
  vi.useFakeTimers();
  const seen: CheckStatus[] = [];
  const poll = vi.fn(async () => answers.shift() ?? false);
  return { seen, poll, check: new ConnectionCheck(poll, (status) => seen.push(status)) };
}

describe("the wizard's connection check", () => {
  it.each([
    ["nothing answers", false, ["checking", "not-found"]],
    ["a controller answers", true, ["checking", "idle"]],
  ])("says Checking… for a moment, then the outcome when %s", async (_desc, connected, want) => {
    const h = harness([connected]);
    const done = h.check.run();
    await vi.advanceTimersByTimeAsync(MIN_CHECKING_MS - 1);
    expect(h.seen).toEqual(["checking"]);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(h.seen).toEqual(want);
  });

  it("lets only the newest of two overlapping checks report", async () => {
    const h = harness([false, true]);
    const first = h.check.run();
    await vi.advanceTimersByTimeAsync(100);
    const second = h.check.run();
    await vi.advanceTimersByTimeAsync(MIN_CHECKING_MS);
    await Promise.all([first, second]);
    expect(h.seen).toEqual(["checking", "checking", "idle"]);
  });
});
