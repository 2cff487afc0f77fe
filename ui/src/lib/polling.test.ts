import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startPolling, type PollingPage } from "@/lib/polling";

class FakePage implements PollingPage {
  hidden = false;
  listeners = new Set<() => void>();
  isHidden = () => this.hidden;
  onVisibilityChange(listener: () => void) {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
  setHidden(hidden: boolean) {
    this.hidden = hidden;
    this.listeners.forEach((listener) => listener());
  }
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("startPolling", () => {
  it("calls every period while visible and not at all while hidden", async () => {
    const page = new FakePage();
    const read = vi.fn(async () => 1);
    const stop = startPolling(
      read,
      16,
      () => undefined,
      () => undefined,
      page,
    );
    await vi.advanceTimersByTimeAsync(160);
    expect(read).toHaveBeenCalledTimes(10);
    page.setHidden(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(read).toHaveBeenCalledTimes(10);
    page.setHidden(false);
    await vi.advanceTimersByTimeAsync(32);
    expect(read).toHaveBeenCalledTimes(12);
    stop();
    await vi.advanceTimersByTimeAsync(1000);
    expect(read).toHaveBeenCalledTimes(12);
    expect(page.listeners.size).toBe(0);
  });

  it("does not start while the page starts hidden", async () => {
    const page = new FakePage();
    page.hidden = true;
    const read = vi.fn(async () => 1);
    startPolling(
      read,
      16,
      () => undefined,
      () => undefined,
      page,
    );
    await vi.advanceTimersByTimeAsync(1000);
    expect(read).not.toHaveBeenCalled();
  });

  it("skips ticks while a call is outstanding and reports failures without stopping", async () => {
    const page = new FakePage();
    let release: (value: number) => void = () => undefined;
    const read = vi
      .fn<() => Promise<number>>()
      .mockImplementationOnce(() => new Promise((resolve) => (release = resolve)))
      .mockRejectedValueOnce("backend gone")
      .mockResolvedValue(3);
    const applied: number[] = [];
    const reported: unknown[] = [];
    startPolling(
      read,
      16,
      (v) => applied.push(v),
      (e) => reported.push(e),
      page,
    );
    await vi.advanceTimersByTimeAsync(100);
    expect(read).toHaveBeenCalledTimes(1);
    release(1);
    await vi.advanceTimersByTimeAsync(32);
    expect(applied).toEqual([1, 3]);
    expect(reported).toEqual(["backend gone"]);
  });
});
