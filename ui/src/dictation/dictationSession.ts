// The page's side of dictation: the capability answer, the `dictation:message`
// subscription, start and stop listening, and the list of pending stop
// requests. Every answer settles all pending requests at once; a request that
// gets no message is answered after 4000 ms with what was recognised so far.
//
//   const session = new DictationSession({ invoke, listen });
//   await session.start();
//   await session.startListening();
//   const utterance = await session.stopListening();

import { logger } from "@/lib/logger";
import {
  applyDictationMessage,
  INITIAL_DICTATION_STATE,
  recognisedSoFar,
  type DictationPermission,
  type DictationState,
} from "./dictationState";
import { failureText } from "./failureText";

export const STOP_DEADLINE_MS = 4000;

export interface DictationBackend {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
}

interface PendingStop {
  resolve: (utterance: string) => void;
  timer: ReturnType<typeof setTimeout>;
}

export class DictationSession {
  private state: DictationState = INITIAL_DICTATION_STATE;
  private pending: PendingStop[] = [];
  private readonly subscribers = new Set<() => void>();
  private unlisten: (() => void) | null = null;
  private disposed = false;

  constructor(private readonly backend: DictationBackend) {}

  getState = (): DictationState => this.state;

  subscribe = (subscriber: () => void): (() => void) => {
    this.subscribers.add(subscriber);
    return () => this.subscribers.delete(subscriber);
  };

  get pendingStopCount(): number {
    return this.pending.length;
  }

  async start(): Promise<void> {
    const subscribing = this.backend
      .listen("dictation:message", (payload) => this.handleMessage(payload))
      .then((unlisten) => {
        if (this.disposed) unlisten();
        else this.unlisten = unlisten;
      })
      .catch((error) => logger.error("🎤 dictation error:", error));
    const asking = this.backend
      .invoke("dictation_capability")
      .then((answer) => answer === true)
      .catch(() => false)
      .then(async (capable) => {
        const unavailableReason = capable ? null : await this.unavailableReason();
        this.update({ ...this.state, capable, unavailableReason });
      });
    await Promise.all([subscribing, asking]);
  }

  // The backend's reason, or null when it gives none (an older shell).
  private async unavailableReason(): Promise<string | null> {
    try {
      const answer = await this.backend.invoke("plugin:dictation|capability");
      const reason = (answer as { reason?: unknown } | null)?.reason;
      return typeof reason === "string" && reason.trim() !== "" ? reason.trim() : null;
    } catch {
      return null;
    }
  }

  handleMessage(payload: unknown): void {
    const outcome = applyDictationMessage(this.state, payload);
    if (outcome.errorToLog !== undefined) logger.error("🎤 dictation error:", outcome.errorToLog);
    this.update(outcome.state);
    if (outcome.settle !== null) this.settle(outcome.settle);
  }

  async startListening(): Promise<void> {
    if (!this.state.capable) return;
    this.update({ ...this.state, error: null, finalText: "", interimText: "" });
    try {
      await this.backend.invoke("start_dictation");
    } catch (error) {
      this.update({ ...this.state, error: failureText(error, "Failed to start dictation") });
    }
  }

  // Resolves with the utterance once the service reports the end of capture,
  // or at the deadline with what was recognised so far. Never rejects.
  stopListening(): Promise<string> {
    if (!this.state.capable) return Promise.resolve("");
    const answered = new Promise<string>((resolve) => {
      const timer = setTimeout(() => this.answer(request, recognisedSoFar(this.state)), STOP_DEADLINE_MS);
      const request: PendingStop = { resolve, timer };
      this.pending.push(request);
    });
    this.backend.invoke("stop_dictation").catch((error) => {
      this.update({ ...this.state, error: failureText(error, "Failed to stop dictation") });
    });
    if (this.disposed) this.settle(recognisedSoFar(this.state));
    return answered;
  }

  // The permission itself follows from the status messages the service sends.
  async requestPermission(): Promise<DictationPermission> {
    if (!this.state.capable) return "unsupported";
    await this.backend.invoke("start_dictation").catch(() => undefined);
    await this.backend.invoke("stop_dictation").catch(() => undefined);
    return this.state.permission;
  }

  clearTranscript(): void {
    this.update({ ...this.state, finalText: "", interimText: "", error: null });
  }

  // The screen is closing: the subscription ends and whoever waits for an
  // utterance gets what was recognised.
  dispose(): void {
    this.disposed = true;
    this.unlisten?.();
    this.unlisten = null;
    this.settle(recognisedSoFar(this.state));
  }

  private answer(request: PendingStop, utterance: string): void {
    clearTimeout(request.timer);
    this.pending = this.pending.filter((other) => other !== request);
    request.resolve(utterance);
  }

  private settle(utterance: string): void {
    const waiting = this.pending;
    this.pending = [];
    for (const request of waiting) {
      clearTimeout(request.timer);
      request.resolve(utterance);
    }
  }

  private update(next: DictationState): void {
    if (next === this.state) return;
    this.state = next;
    for (const subscriber of this.subscribers) subscriber();
  }
}
