// Enhance and type: rewrite an utterance with the chosen route, told which
// app, file and profile are in front, then type it. Whatever fails, the
// utterance is typed as it came and the failure becomes the output error.
//
//   const enhancer = new Enhancer(deps);
//   await enhancer.enhanceAndType("open the readme"); // types the rewritten text

import { logger } from "@/lib/logger";
import { UNKNOWN_WINDOW, type WindowContext } from "@/lib/records";
import { failureText } from "@/dictation/failureText";
import { buildEnhancementContext, type EnhancementContext } from "./context";
import { enhanceWithGemini, enhanceWithHostedService, failed, type EnhancementResult } from "./routes";

export const TYPE_DELAY_MS = 100;
export const NO_USER_KEY_ERROR = "API key required for BYOK mode";
export const NO_DEVICE_ID_ERROR = "A device identifier is required to use the Kestrelon enhancement service";

export type KeySource = "user" | "kestrelon";

// Everything the route needs, read at the moment an enhancement starts.
export interface EnhancementRouteSettings {
  keySource: KeySource;
  apiKey: string;
  model: string;
  deviceId: string;
  geminiApiBaseUrl: string;
  enhancementServiceBaseUrl: string;
}

export interface EnhancementState {
  processing: boolean;
  lastResult: EnhancementResult | null;
  lastContext: EnhancementContext | null;
}

export const INITIAL_ENHANCEMENT_STATE: EnhancementState = {
  processing: false,
  lastResult: null,
  lastContext: null,
};

export interface EnhancerDeps {
  getWindowContext: () => Promise<WindowContext>;
  profile: () => string;
  settings: () => EnhancementRouteSettings;
  typeText: (text: string) => Promise<boolean>;
  setOutputError: (error: string | null) => void;
  fetch?: typeof fetch;
  now?: () => number;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class Enhancer {
  private state: EnhancementState = INITIAL_ENHANCEMENT_STATE;
  private readonly subscribers = new Set<() => void>();

  constructor(private readonly deps: EnhancerDeps) {}

  getState = (): EnhancementState => this.state;

  subscribe = (subscriber: () => void): (() => void) => {
    this.subscribers.add(subscriber);
    return () => this.subscribers.delete(subscriber);
  };

  clear(): void {
    this.update({ ...INITIAL_ENHANCEMENT_STATE, processing: this.state.processing });
  }

  async enhanceAndType(utterance: string): Promise<EnhancementResult> {
    this.update({ ...this.state, processing: true });
    this.deps.setOutputError(null);
    let result: EnhancementResult;
    try {
      const context = await this.readContext();
      this.update({ ...this.state, lastContext: context });
      result = await this.runRoute(utterance, context);
      this.update({ ...this.state, lastResult: result });
      if (!result.success && result.error) this.deps.setOutputError(result.error);
    } catch (error) {
      const message = failureText(error, "Unknown error");
      this.deps.setOutputError(message);
      result = failed(utterance, message);
    }
    this.update({ ...this.state, processing: false });
    if (result.success) logger.log("✅ AI enhancement complete:", result.processingTime);
    else logger.warn("⚠️ AI enhancement failed:", result.error);
    return this.type(utterance, result);
  }

  private async type(utterance: string, result: EnhancementResult): Promise<EnhancementResult> {
    const text = result.success ? result.enhanced : utterance;
    if (text.trim() === "") return result;
    await wait(TYPE_DELAY_MS);
    if (await this.deps.typeText(text)) return result;
    const reported: EnhancementResult = { ...result, success: false, error: result.error ?? "Failed to inject text" };
    this.update({ ...this.state, lastResult: reported });
    return reported;
  }

  private async readContext(): Promise<EnhancementContext> {
    let window: WindowContext;
    try {
      window = await this.deps.getWindowContext();
    } catch (error) {
      console.warn("Failed to get window context:", error);
      window = UNKNOWN_WINDOW;
    }
    return buildEnhancementContext(window, this.deps.profile());
  }

  private runRoute(utterance: string, context: EnhancementContext): Promise<EnhancementResult> {
    const settings = this.deps.settings();
    const environment = { fetch: this.deps.fetch, now: this.deps.now };
    if (settings.keySource === "kestrelon") {
      if (settings.deviceId === "") return Promise.resolve(failed(utterance, NO_DEVICE_ID_ERROR));
      return enhanceWithHostedService(utterance, context, {
        ...environment,
        baseUrl: settings.enhancementServiceBaseUrl,
        deviceId: settings.deviceId,
        model: settings.model,
      });
    }
    if (settings.apiKey === "") return Promise.resolve(failed(utterance, NO_USER_KEY_ERROR));
    return enhanceWithGemini(utterance, context, {
      ...environment,
      baseUrl: settings.geminiApiBaseUrl,
      apiKey: settings.apiKey,
      model: settings.model,
    });
  }

  private update(next: EnhancementState): void {
    this.state = next;
    for (const subscriber of this.subscribers) subscriber();
  }
}
