// The two ways an utterance is rewritten: Google's Gemini API with the user's
// own key, or the hosted enhancement service. Neither throws: every failure is
// a result with `success` false and the error text to show, so the caller can
// type the utterance as it came.
//
//   const result = await enhanceWithGemini(utterance, context, {
//     baseUrl: "https://generativelanguage.googleapis.com", apiKey, model: "gemini-3.5-flash-lite",
//   });

import { failureText } from "@/dictation/failureText";
import { cleanAnswer } from "./cleanAnswer";
import type { EnhancementContext } from "./context";
import { buildGeminiPrompt } from "./prompts";

export interface EnhancementResult {
  original: string;
  enhanced: string;
  processingTime: number;
  success: boolean;
  error?: string;
}

export interface RouteEnvironment {
  fetch?: typeof fetch;
  now?: () => number;
}

export interface GeminiRoute extends RouteEnvironment {
  baseUrl: string;
  apiKey: string;
  model: string;
}

export interface HostedRoute extends RouteEnvironment {
  baseUrl: string;
  deviceId: string;
  model: string;
}

// Utterances this short are typed as they are, without a request.
const MIN_ENHANCED_LENGTH = 3;

export function unchanged(utterance: string): EnhancementResult {
  return { original: utterance, enhanced: utterance, processingTime: 0, success: true };
}

export function failed(utterance: string, error: string, processingTime = 0): EnhancementResult {
  return { original: utterance, enhanced: utterance, processingTime, success: false, error };
}

function tooShort(utterance: string): boolean {
  return utterance.trim().length < MIN_ENHANCED_LENGTH;
}

function endpoint(baseUrl: string, path: string): string {
  return baseUrl.replace(/\/+$/, "") + path;
}

export function geminiModelsUrl(baseUrl: string, apiKey: string): string {
  return endpoint(baseUrl, `/v1beta/models?key=${encodeURIComponent(apiKey)}`);
}

export function geminiGenerateUrl(baseUrl: string, model: string, apiKey: string): string {
  const path = `/v1beta/models/${encodeURIComponent(model)}:generateContent?key=${encodeURIComponent(apiKey)}`;
  return endpoint(baseUrl, path);
}

export function hostedEnhanceUrl(baseUrl: string): string {
  return endpoint(baseUrl, "/api/ai/enhance");
}

export function geminiRequestBody(context: EnhancementContext, utterance: string): string {
  return JSON.stringify({
    contents: [{ role: "user", parts: [{ text: buildGeminiPrompt(context, utterance) }] }],
    generationConfig: { temperature: 0.3, maxOutputTokens: 1024, topP: 0.8 },
  });
}

export function hostedRequestBody(
  utterance: string,
  context: EnhancementContext,
  deviceId: string,
  model: string,
): string {
  return JSON.stringify({ deviceId, transcript: utterance, context, model });
}

const JSON_HEADERS = { "Content-Type": "application/json" };

function asObject(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === "object" && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

async function readJson(response: Response): Promise<Record<string, unknown> | null> {
  try {
    return asObject(JSON.parse(await response.text()));
  } catch {
    return null;
  }
}

// The `message` of a Google API error body, else "API error: " and the status.
export async function googleApiError(response: Response): Promise<string> {
  const message = asObject((await readJson(response))?.error)?.message;
  return typeof message === "string" && message !== "" ? message : `API error: ${response.status}`;
}

function firstCandidateText(body: Record<string, unknown> | null): string {
  const candidate = asObject((body?.candidates as unknown[] | undefined)?.[0]);
  const part = asObject((asObject(candidate?.content)?.parts as unknown[] | undefined)?.[0]);
  return typeof part?.text === "string" ? part.text.trim() : "";
}

export async function enhanceWithGemini(
  utterance: string,
  context: EnhancementContext,
  route: GeminiRoute,
): Promise<EnhancementResult> {
  if (tooShort(utterance)) return unchanged(utterance);
  const { fetch: send = fetch, now = () => performance.now() } = route;
  const started = now();
  try {
    const response = await send(geminiGenerateUrl(route.baseUrl, route.model, route.apiKey), {
      method: "POST",
      headers: JSON_HEADERS,
      body: geminiRequestBody(context, utterance),
    });
    const processingTime = now() - started;
    if (!response.ok) return failed(utterance, await googleApiError(response), processingTime);
    const text = firstCandidateText(await readJson(response));
    if (text === "") return failed(utterance, "No response from AI", processingTime);
    return { original: utterance, enhanced: cleanAnswer(text), processingTime, success: true };
  } catch (error) {
    return failed(utterance, failureText(error, "Unknown error"), now() - started);
  }
}

function stringOr(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

export async function enhanceWithHostedService(
  utterance: string,
  context: EnhancementContext,
  route: HostedRoute,
): Promise<EnhancementResult> {
  if (tooShort(utterance)) return unchanged(utterance);
  const { fetch: send = fetch, now = () => performance.now() } = route;
  const started = now();
  let response: Response;
  try {
    response = await send(hostedEnhanceUrl(route.baseUrl), {
      method: "POST",
      headers: JSON_HEADERS,
      body: hostedRequestBody(utterance, context, route.deviceId, route.model),
    });
  } catch (error) {
    return failed(utterance, failureText(error, "Network error"), now() - started);
  }
  const measured = now() - started;
  const body = await readJson(response);
  if (!response.ok || body === null) {
    const error = typeof body?.error === "string" && body.error !== "" ? body.error : `API error: ${response.status}`;
    return failed(utterance, error, measured);
  }
  const result: EnhancementResult = {
    original: stringOr(body.original, utterance),
    enhanced: stringOr(body.enhanced, utterance),
    processingTime: typeof body.processingTime === "number" ? body.processingTime : measured,
    success: body.success !== false,
  };
  if (typeof body.error === "string") result.error = body.error;
  return result;
}
