import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { INITIAL_R2_STATE, r2Cancel, r2Deadline, r2Flush, r2Press, r2Release, type R2Transition } from "./r2Capture";
import { R2CaptureDriver, r2IsPressed, type R2Cause } from "./r2Driver";
import { NO_CONTROLLER } from "@/lib/records";

// What the user sees happen, in order: "start@0", "stop@470", "lock@400", "unlock@1350".
function describeEffects(transition: R2Transition, t: number): string[] {
  const { startCapture, stopCapture, lockChanged } = transition.effects;
  const seen: string[] = [];
  if (startCapture) seen.push(`start@${t}`);
  if (lockChanged) seen.push(`${transition.state.locked ? "lock" : "unlock"}@${t}`);
  if (stopCapture) seen.push(`stop@${t}`);
  return seen;
}

type Step = [number, "press" | "release" | "flush"];

describe("R2 capture machine transitions", () => {
  const cases: { desc: string; steps: Step[]; want: string[] }[] = [
    {
      desc: "a tap records from the press until the double-tap window closes",
      steps: [
        [0, "press"],
        [150, "release"],
        [470, "flush"],
      ],
      want: ["start@0", "stop@470"],
    },
    {
      desc: "a flush before the window closes changes nothing",
      steps: [
        [0, "press"],
        [150, "release"],
        [469, "flush"],
      ],
      want: ["start@0"],
    },
    {
      desc: "a second press exactly 320 ms after the tap is the second tap",
      steps: [
        [0, "press"],
        [100, "release"],
        [420, "press"],
        [500, "release"],
      ],
      want: ["start@0", "lock@500"],
    },
    {
      desc: "a second press 321 ms after the tap is a new first press",
      steps: [
        [0, "press"],
        [100, "release"],
        [421, "press"],
        [500, "release"],
        [820, "flush"],
      ],
      want: ["start@0", "stop@820"],
    },
    {
      desc: "a held second press stops at its release",
      steps: [
        [0, "press"],
        [100, "release"],
        [300, "press"],
        [900, "release"],
      ],
      want: ["start@0", "stop@900"],
    },
    {
      desc: "a second tap held exactly 220 ms locks; while locked, one held 221 ms does not unlock",
      steps: [
        [0, "press"],
        [100, "release"],
        [300, "press"],
        [520, "release"],
        [2000, "press"],
        [2100, "release"],
        [2300, "press"],
        [2521, "release"],
      ],
      want: ["start@0", "lock@520"],
    },
    {
      desc: "locked: a double tap whose second press comes 321 ms late does not unlock",
      steps: [
        [0, "press"],
        [100, "release"],
        [300, "press"],
        [400, "release"],
        [1000, "press"],
        [1100, "release"],
        [1421, "press"],
        [1450, "release"],
      ],
      want: ["start@0", "lock@400"],
    },
    {
      desc: "locked: a double tap whose second press comes exactly 320 ms later unlocks",
      steps: [
        [0, "press"],
        [100, "release"],
        [300, "press"],
        [400, "release"],
        [1000, "press"],
        [1100, "release"],
        [1420, "press"],
        [1450, "release"],
      ],
      want: ["start@0", "lock@400", "unlock@1450", "stop@1450"],
    },
    {
      desc: "locked: the flush forgets the first tap",
      steps: [
        [0, "press"],
        [100, "release"],
        [300, "press"],
        [400, "release"],
        [1000, "press"],
        [1100, "release"],
        [1420, "flush"],
        [1420, "press"],
        [1450, "release"],
      ],
      want: ["start@0", "lock@400"],
    },
    {
      desc: "a repeated press or release is ignored",
      steps: [
        [0, "press"],
        [50, "press"],
        [300, "release"],
        [310, "release"],
      ],
      want: ["start@0", "stop@300"],
    },
  ];

  it.each(cases)("$desc", ({ steps, want }) => {
    let state = INITIAL_R2_STATE;
    const seen: string[] = [];
    for (const [t, event] of steps) {
      const step = event === "press" ? r2Press : event === "release" ? r2Release : r2Flush;
      const transition = step(state, t);
      seen.push(...describeEffects(transition, t));
      state = transition.state;
    }
    expect(seen).toEqual(want);
  });

  it("has no deadline while pressed, and the release's window otherwise", () => {
    const pressed = r2Press(INITIAL_R2_STATE, 0).state;
    expect(r2Deadline(INITIAL_R2_STATE)).toBeNull();
    expect(r2Deadline(pressed)).toBeNull();
    expect(r2Deadline(r2Release(pressed, 100).state)).toBe(420);
    expect(r2Flush(pressed, 5000).effects.stopCapture).toBe(false);
  });

  it("cancel stops a locked recording, ends the lock and resets every field", () => {
    let state = INITIAL_R2_STATE;
    for (const [t, step] of [
      [0, r2Press],
      [100, r2Release],
      [300, r2Press],
      [400, r2Release],
      [1000, r2Press],
    ] as const)
      state = step(state, t).state;
    expect(state.locked).toBe(true);
    const cancelled = r2Cancel(state);
    expect(cancelled.effects).toEqual({ startCapture: false, stopCapture: true, lockChanged: true });
    expect(cancelled.state).toEqual(INITIAL_R2_STATE);
    expect(r2Cancel(INITIAL_R2_STATE).effects).toEqual({ startCapture: false, stopCapture: false, lockChanged: false });
  });
});

describe("R2 capture driver on fake timers", () => {
  let seen: string[];
  let causes: R2Cause[];
  let driver: R2CaptureDriver;

  beforeEach(() => {
    vi.useFakeTimers({ now: 0 });
    seen = [];
    causes = [];
    driver = new R2CaptureDriver({
      now: () => Date.now(),
      onTransition: (effects, state, cause) => {
        seen.push(...describeEffects({ effects, state }, Date.now()));
        causes.push(cause);
      },
    });
  });
  afterEach(() => vi.useRealTimers());

  // Each step moves the clock to its time (firing due timers) and then feeds
  // the trigger; "off" makes dictation unavailable with the trigger held.
  function run(steps: [number, "down" | "up" | "off" | "on"][]): void {
    let pressed = false;
    let available = true;
    for (const [t, step] of steps) {
      vi.advanceTimersByTime(t - Date.now());
      if (step === "down" || step === "up") pressed = step === "down";
      if (step === "off" || step === "on") available = step === "on";
      driver.update(available, pressed);
    }
    vi.advanceTimersByTime(5000);
  }

  const cases: { desc: string; steps: [number, "down" | "up" | "off" | "on"][]; want: string[] }[] = [
    {
      desc: "press 0, release 150: recording from 0 to 470",
      steps: [
        [0, "down"],
        [150, "up"],
      ],
      want: ["start@0", "stop@470"],
    },
    {
      desc: "double tap locks at 400; a single tap while locked does nothing; a double tap unlocks",
      steps: [
        [0, "down"],
        [100, "up"],
        [300, "down"],
        [400, "up"],
        [1000, "down"],
        [1100, "up"],
        [1300, "down"],
        [1350, "up"],
      ],
      want: ["start@0", "lock@400", "unlock@1350", "stop@1350"],
    },
    {
      desc: "press 0, release 100, press 300, release 900: stops at 900 unlocked",
      steps: [
        [0, "down"],
        [100, "up"],
        [300, "down"],
        [900, "up"],
      ],
      want: ["start@0", "stop@900"],
    },
    {
      desc: "held 221 ms: push to talk stops at the release",
      steps: [
        [0, "down"],
        [221, "up"],
      ],
      want: ["start@0", "stop@221"],
    },
    {
      desc: "held exactly 220 ms: a tap, stopped when the window closes",
      steps: [
        [0, "down"],
        [220, "up"],
      ],
      want: ["start@0", "stop@540"],
    },
    {
      desc: "a second press 319 ms after the tap locks",
      steps: [
        [0, "down"],
        [100, "up"],
        [419, "down"],
        [500, "up"],
      ],
      want: ["start@0", "lock@500"],
    },
    {
      desc: "a second press 321 ms after the tap starts a new recording",
      steps: [
        [0, "down"],
        [100, "up"],
        [421, "down"],
        [500, "up"],
      ],
      want: ["start@0", "stop@420", "start@421", "stop@820"],
    },
    {
      desc: "unplugged while locked: recording stops and the lock ends at once",
      steps: [
        [0, "down"],
        [100, "up"],
        [300, "down"],
        [400, "up"],
        [1000, "down"],
        [1050, "off"],
        [1100, "up"],
        [1200, "down"],
      ],
      want: ["start@0", "lock@400", "unlock@1050", "stop@1050"],
    },
    {
      desc: "unavailable while a tap waits: the pending timer is dropped, the cancel stops",
      steps: [
        [0, "down"],
        [100, "up"],
        [200, "off"],
      ],
      want: ["start@0", "stop@200"],
    },
    {
      desc: "available again with the trigger held: the hold counts as a new press",
      steps: [
        [0, "off"],
        [10, "down"],
        [20, "on"],
        [400, "up"],
      ],
      want: ["start@20", "stop@400"],
    },
  ];

  it.each(cases)("$desc", ({ steps, want }) => {
    run(steps);
    expect(seen).toEqual(want);
  });

  it("tells a flush, an unavailable cancel and a cleanup apart", () => {
    run([
      [0, "down"],
      [100, "up"],
    ]);
    expect(causes).toEqual(["input", "flush"]);
    driver.update(true, true);
    driver.dispose();
    expect(causes).toEqual(["input", "flush", "input", "cleanup"]);
    expect(driver.recording).toBe(false);
  });
});

describe("R2 trigger threshold", () => {
  it.each([
    [0.5, false],
    [0.5001, true],
    [1, true],
    [0, false],
    [null, false],
    [undefined, false],
  ])("right_trigger %s pressed: %s", (value, want) => {
    const axes: Record<string, number | null> = value === undefined ? {} : { right_trigger: value };
    expect(r2IsPressed({ ...NO_CONTROLLER, axes })).toBe(want);
  });

  it.each([
    [0.8, 0.75, false],
    [0.8, 0.81, true],
    [0.1, 0.15, true],
    [0.1, 0.1, false],
  ])("with the Trigger Threshold at %s, right_trigger %s pressed: %s", (threshold, value, want) => {
    expect(r2IsPressed({ ...NO_CONTROLLER, axes: { right_trigger: value } }, threshold)).toBe(want);
  });
});
