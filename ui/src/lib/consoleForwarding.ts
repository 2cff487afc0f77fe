// Every console.error of the page also goes into the app's log (the shell
// prefixes it), so that a user's bug report holds what the page saw.
//
//   forwardConsoleErrors(console, (message) => invoke("plugin:log|log", { level: 5, message }));

// The log level the shell's "plugin:log|log" reads as an error.
export const ERROR_LEVEL = 5;

function describe(value: unknown): string {
  if (typeof value === "string") return value;
  if (value instanceof Error) return value.stack && value.stack.includes(value.message) ? value.stack : `${value}`;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

/** One message of a console.error call's arguments, as the console would join them. */
export function consoleMessage(args: readonly unknown[]): string {
  return args.map(describe).join(" ");
}

/** Wraps `target.error`; a failed send is dropped, never written back to the console. */
export function forwardConsoleErrors(
  target: Pick<Console, "error">,
  send: (message: string) => Promise<unknown>,
): () => void {
  const original = target.error;
  target.error = (...args: unknown[]) => {
    original.apply(target, args);
    send(consoleMessage(args)).catch(() => undefined);
  };
  return () => {
    target.error = original;
  };
}
