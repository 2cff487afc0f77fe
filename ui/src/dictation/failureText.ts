// The text of a failure as the bridge or fetch reports it: the bridge rejects
// with a string, fetch and the runtime with an Error. An empty text counts as
// no text, so the caller's fallback is shown instead.
export function failureText(error: unknown, fallback: string): string {
  if (typeof error === "string" && error !== "") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  return fallback;
}
