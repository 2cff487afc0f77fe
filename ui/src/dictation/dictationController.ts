// Everything dictation needs on the screen, wired together: the session with
// the speech service, the R2 capture machine and its driver, typing, and
// enhancement. The screen feeds it controller updates and reads one snapshot.
//
//   const dictation = new DictationController(deps);
//   dictation.start();
//   dictation.update(available, r2IsPressed(controllerState)); // every poll
//   dictation.dispose();                                        // screen closes

import { logger } from "@/lib/logger";
import type { WindowContext } from "@/lib/records";
import { Enhancer, type EnhancementRouteSettings, type EnhancementState } from "@/enhancement/enhancer";
import type { EnhancementResult } from "@/enhancement/routes";
import type { DictationState } from "./dictationState";
import { DictationSession, type DictationBackend } from "./dictationSession";
import { R2CaptureDriver, type R2Cause } from "./r2Driver";
import type { R2Effects } from "./r2Capture";
import { TextTyper } from "./textTyper";
import { handleUtterance } from "./utteranceHandler";

export type DictationUsageEvent = "dictation_used" | "dictation_hold" | "dictation_lock";

export interface DictationControllerDeps extends DictationBackend {
  now: () => number;
  recordUsage: (event: DictationUsageEvent) => void;
  // Read when an utterance is handed over, so the latest settings apply.
  enhancementConfigured: () => boolean;
  enhancementSettings: () => EnhancementRouteSettings;
  profile: () => string;
  fetch?: typeof fetch;
}

export interface DictationSnapshot {
  dictation: DictationState;
  recording: boolean;
  locked: boolean;
  outputError: string | null;
  enhancement: EnhancementState;
}

export class DictationController {
  readonly session: DictationSession;
  private readonly typer: TextTyper;
  private readonly enhancer: Enhancer;
  private readonly driver: R2CaptureDriver;
  private outputError: string | null = null;
  private snapshot: DictationSnapshot;
  private readonly subscribers = new Set<() => void>();
  private readonly unsubscribe: (() => void)[] = [];

  constructor(private readonly deps: DictationControllerDeps) {
    this.session = new DictationSession(deps);
    this.typer = new TextTyper(deps.invoke, (error) => this.setOutputError(error));
    this.enhancer = new Enhancer({
      getWindowContext: () => deps.invoke("get_window_context") as Promise<WindowContext>,
      profile: deps.profile,
      settings: deps.enhancementSettings,
      typeText: (text) => this.typer.type(text),
      setOutputError: (error) => this.setOutputError(error),
      fetch: deps.fetch,
    });
    this.driver = new R2CaptureDriver({
      now: deps.now,
      onTransition: (effects, _state, cause) => this.applyEffects(effects, cause),
    });
    this.snapshot = this.buildSnapshot();
    this.unsubscribe.push(this.session.subscribe(this.changed), this.enhancer.subscribe(this.changed));
  }

  getSnapshot = (): DictationSnapshot => this.snapshot;

  subscribe = (subscriber: () => void): (() => void) => {
    this.subscribers.add(subscriber);
    return () => this.subscribers.delete(subscriber);
  };

  start(): Promise<void> {
    return this.session.start();
  }

  // Called on every controller update with whether dictation is available
  // (capability supported, a controller connected, the engine enabled).
  update(available: boolean, r2Pressed: boolean): void {
    this.driver.update(available, r2Pressed);
  }

  typeText(text: string): Promise<boolean> {
    return this.typer.type(text);
  }

  enhanceAndType(utterance: string): Promise<EnhancementResult> {
    return this.enhancer.enhanceAndType(utterance);
  }

  requestPermission() {
    return this.session.requestPermission();
  }

  // The selected profile changed: the transcript, the output error and the
  // enhancement state start afresh.
  clearForProfileChange(): void {
    this.session.clearTranscript();
    this.enhancer.clear();
    this.setOutputError(null);
  }

  dispose(): void {
    this.driver.dispose();
    this.session.dispose();
    for (const unsubscribe of this.unsubscribe) unsubscribe();
  }

  private applyEffects(effects: R2Effects, cause: R2Cause): void {
    if (effects.startCapture) {
      this.deps.recordUsage("dictation_hold");
      void this.session.startListening();
    }
    if (effects.lockChanged && this.driver.locked) this.deps.recordUsage("dictation_lock");
    if (effects.stopCapture) {
      const failure =
        cause === "cleanup" ? "Failed to finalize dictation during cleanup:" : "Failed to finalize dictation capture:";
      this.session
        .stopListening()
        .then((utterance) =>
          handleUtterance(utterance, {
            recordUsage: this.deps.recordUsage,
            enhancementConfigured: this.deps.enhancementConfigured,
            enhanceAndType: (text) => this.enhancer.enhanceAndType(text),
            typeText: (text) => this.typer.type(text),
            clearTranscript: () => this.session.clearTranscript(),
          }),
        )
        .catch((error) => logger.error(failure, error));
    }
    this.changed();
  }

  private setOutputError(error: string | null): void {
    if (error === this.outputError) return;
    this.outputError = error;
    this.changed();
  }

  private buildSnapshot(): DictationSnapshot {
    return {
      dictation: this.session.getState(),
      recording: this.driver.recording,
      locked: this.driver.locked,
      outputError: this.outputError,
      enhancement: this.enhancer.getState(),
    };
  }

  private changed = (): void => {
    this.snapshot = this.buildSnapshot();
    for (const subscriber of this.subscribers) subscriber();
  };
}
