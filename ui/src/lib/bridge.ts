// The UI's only way to the backend: the desktop shell's bridge.
//
//   const state = await invoke<EngineState>("set_active_profile", { profileId: "claude" });
//   const unlisten = await listen("dictation:message", (payload) => { ... });
//   const store = await Store.load("kestrelon-settings.json");
//   await open("https://example.com/help");
//   platform(); // "linux"
//
// Every call is answered by the shell with { ok, value } or { ok: false, error };
// a failure rejects the promise with the error text.

type Reply = { ok: true; value: unknown } | { ok: false; error: string };

export interface OsFacts {
  platform: string;
  os_type: string;
  family: string;
  version: string;
  locale: string | null;
  exe_extension: string;
  // Whether the web view composites its layers (absent outside the desktop shell).
  compositing?: boolean;
  // Why keys cannot reach the focused window in this session; null when they can.
  keys_unavailable?: string | null;
  // Whether the shell sends a "window-context" event at each focus change
  // (otherwise the page polls get_window_context).
  window_context_pushed?: boolean;
  // What the start-up checks found the user must fix on this desktop (a GNOME
  // Shell extension not enabled yet, a missing KWin grant), one line each.
  desktop_problems?: string[];
  keys_route?: string | null;
}

type EventHandler = (payload: unknown) => void;

interface ShellInternals {
  os: OsFacts;
  listeners: Map<string, Set<EventHandler>>;
  emit(event: string, payload: unknown): void;
}

declare global {
  interface Window {
    webkit?: {
      messageHandlers?: Record<string, { postMessage(message: unknown): Promise<unknown> } | undefined>;
    };
    __KESTRELON__?: ShellInternals;
  }
}

const BACKEND_MISSING = "The Kestrelon backend is not available";

function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const handler = window.webkit?.messageHandlers?.kestrelon;
  if (!handler) throw BACKEND_MISSING;
  let reply: Reply;
  try {
    reply = (await handler.postMessage(JSON.stringify({ cmd: command, args }))) as Reply;
  } catch (error) {
    throw errorText(error);
  }
  if (reply && reply.ok) return reply.value as T;
  throw reply ? reply.error : BACKEND_MISSING;
}

function internals(): ShellInternals | undefined {
  return window.__KESTRELON__;
}

// Subscribes to a backend event; resolves to the unsubscribe operation.
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  await invoke("plugin:event|listen", { event });
  const shell = internals();
  if (!shell) throw BACKEND_MISSING;
  const wrapped: EventHandler = (payload) => handler(payload as T);
  let handlers = shell.listeners.get(event);
  if (!handlers) {
    handlers = new Set();
    shell.listeners.set(event, handlers);
  }
  handlers.add(wrapped);
  return () => {
    shell.listeners.get(event)?.delete(wrapped);
    invoke("plugin:event|unlisten", { event }).catch(() => undefined);
  };
}

// Opens a link with the system's default handler. The shell accepts http(s)://,
// mailto: and tel: links followed by a word character and refuses the rest.
export function open(url: string): Promise<void> {
  return invoke<null>("plugin:shell|open", { path: url }).then(() => undefined);
}

const UNKNOWN_OS: OsFacts = {
  platform: "unknown",
  os_type: "unknown",
  family: "unknown",
  version: "",
  locale: null,
  exe_extension: "",
};

function osFacts(): OsFacts {
  return internals()?.os ?? UNKNOWN_OS;
}

// The operating-system facts are handed to the page when it loads: no backend call.
export const platform = (): string => osFacts().platform;
export const family = (): string => osFacts().family;
export const version = (): string => osFacts().version;
export const locale = (): Promise<string | null> => Promise.resolve(osFacts().locale);
export const blurIsCostly = (): boolean => osFacts().compositing === false;
export const keysUnavailable = (): string | null => osFacts().keys_unavailable ?? null;
export const windowContextPushed = (): boolean => osFacts().window_context_pushed === true;
export const desktopProblems = (): readonly string[] => osFacts().desktop_problems ?? [];
// The path keys take to the focused window ("XTest on the X display"), or null when none serves.
export const keysRoute = (): string | null => osFacts().keys_route ?? null;

// The settings store: one in-memory instance per file, shared with the backend.
export class Store {
  private constructor(readonly path: string) {}

  static async load(path: string): Promise<Store> {
    await invoke("plugin:store|load", { path });
    return new Store(path);
  }

  private call<T>(operation: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:store|${operation}`, { path: this.path, ...args });
  }

  async get<T>(key: string): Promise<T | undefined> {
    const [value, exists] = await this.call<[T, boolean]>("get", { key });
    return exists ? value : undefined;
  }
  set(key: string, value: unknown): Promise<void> {
    return this.call("set", { key, value });
  }
  has(key: string): Promise<boolean> {
    return this.call("has", { key });
  }
  delete(key: string): Promise<boolean> {
    return this.call("delete", { key });
  }
  clear(): Promise<void> {
    return this.call("clear");
  }
  reset(): Promise<void> {
    return this.call("reset");
  }
  keys(): Promise<string[]> {
    return this.call("keys");
  }
  values<T = unknown>(): Promise<T[]> {
    return this.call("values");
  }
  entries<T = unknown>(): Promise<[string, T][]> {
    return this.call("entries");
  }
  length(): Promise<number> {
    return this.call("length");
  }
  reload(): Promise<void> {
    return this.call("reload");
  }
  save(): Promise<void> {
    return this.call("save");
  }
}

// The user's Gemini API key lives in the system's credential store, never in
// the settings file.
export const credentials = {
  setGeminiApiKey: (key: string): Promise<void> =>
    invoke<null>("plugin:credentials|set_gemini_api_key", { key }).then(() => undefined),
  getGeminiApiKey: (): Promise<string | null> => invoke<string | null>("plugin:credentials|get_gemini_api_key"),
  deleteGeminiApiKey: (): Promise<void> =>
    invoke<null>("plugin:credentials|delete_gemini_api_key").then(() => undefined),
};
