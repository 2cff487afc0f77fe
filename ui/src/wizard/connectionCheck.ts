// What the wizard says about its "Check connection", "Check Now" and "Try
// Again": a check that found a controller closes the wizard; one that found
// none says so, so that the press never looks dead.
//
//   const check = new ConnectionCheck(poll, setStatus);
//   await check.run(); // "checking", then "not-found" unless a controller answered

export type CheckStatus = "idle" | "checking" | "not-found";

export const CHECK_TEXT: Record<CheckStatus, string> = {
  idle: "",
  checking: "Checking…",
  "not-found": "Still no controller found",
};

// Long enough to be read: a local poll answers within a frame.
export const MIN_CHECKING_MS = 600;

export class ConnectionCheck {
  private runs = 0;

  constructor(
    private readonly poll: () => Promise<boolean>,
    private readonly setStatus: (status: CheckStatus) => void,
    private readonly wait: (ms: number) => Promise<void> = (ms) => new Promise((done) => setTimeout(done, ms)),
  ) {}

  async run(): Promise<void> {
    const run = ++this.runs;
    this.setStatus("checking");
    const [connected] = await Promise.all([this.poll(), this.wait(MIN_CHECKING_MS)]);
    // Only the newest of overlapping checks speaks.
    if (run !== this.runs) return;
    this.setStatus(connected ? "idle" : "not-found");
  }
}
