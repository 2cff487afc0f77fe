// Checks a Gemini API key: its form first (no request for a key that cannot
// be one), then a GET of the model list with it.
//
//   await validateGeminiKey("https://generativelanguage.googleapis.com", key); // { ok: true }

import { failureText } from "@/dictation/failureText";
import { geminiModelsUrl, googleApiError } from "./routes";

// Google API keys are this prefix followed by 35 URL-safe characters.
export const GEMINI_KEY_PREFIX = "AIza";
const GEMINI_KEY_FORM = /^AIza[A-Za-z0-9_-]{35}$/;

export const NO_KEY_ERROR = "Please enter an API key";
export const KEY_FORMAT_ERROR = `Invalid API key format. Should start with '${GEMINI_KEY_PREFIX}'`;

export function isWellFormedGeminiKey(key: string): boolean {
  return GEMINI_KEY_FORM.test(key);
}

export type KeyValidation = { ok: true } | { ok: false; error: string };

export async function validateGeminiKey(
  baseUrl: string,
  key: string,
  send: typeof fetch = fetch,
): Promise<KeyValidation> {
  if (key === "") return { ok: false, error: NO_KEY_ERROR };
  if (!isWellFormedGeminiKey(key)) return { ok: false, error: KEY_FORMAT_ERROR };
  try {
    const response = await send(geminiModelsUrl(baseUrl, key), { method: "GET" });
    if (!response.ok) return { ok: false, error: await googleApiError(response) };
    return { ok: true };
  } catch (error) {
    return { ok: false, error: failureText(error, "Failed to validate API key") };
  }
}
