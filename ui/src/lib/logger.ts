// The UI logger: only the error level reaches the webview console.
export const logger = {
  log: (..._args: unknown[]): void => undefined,
  warn: (..._args: unknown[]): void => undefined,
  error: (...args: unknown[]): void => console.error(...args),
};
