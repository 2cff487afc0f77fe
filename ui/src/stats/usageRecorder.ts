// The single recording queue of the usage statistics. Every change is a
// read-modify-write of the whole record in the settings store; the steps run
// one after another, so that two events recorded in the same instant are both
// counted. Recording never fails and never blocks: a store that cannot be read
// or written falls back to web storage, and a failure there loses the count.
//
//   const recorder = createUsageRecorder({ openStore, webStorage, enabled, deviceId });
//   recorder.record("app_open");
//   recorder.record("controller_action", validateControllerAction(event) ?? undefined);

import {
  EMPTY_USAGE_RECORD,
  countEvent,
  readUsageRecord,
  usageAllowed,
  type UsageAction,
  type UsageEvent,
  type UsageRecord,
} from "@/stats/usageRecord";

export const USAGE_STORE_KEY = "localTelemetryAggregates";
export const USAGE_WEB_STORAGE_KEY = "kestrelon-local-telemetry";

// The part of the settings store the statistics use.
export interface UsageStore {
  get<T>(key: string): Promise<T | undefined>;
  set(key: string, value: unknown): Promise<void>;
  save(): Promise<void>;
}

export interface UsageRecorderDeps {
  openStore: () => Promise<UsageStore>;
  // The webview's local storage; a getter, since merely reaching it can throw.
  webStorage: () => Pick<Storage, "getItem" | "setItem">;
  enabled: () => boolean;
  deviceId: () => string | null | undefined;
}

export interface UsageRecorder {
  // Counts one event (a controller action only with its validated action)
  // when statistics are allowed; resolves once the count is stored or lost.
  record(event: UsageEvent, action?: UsageAction): Promise<void>;
  // The stored record, read in turn with the recordings.
  read(): Promise<UsageRecord>;
  // Replaces the stored record with an empty one.
  reset(): Promise<void>;
}

export function createUsageRecorder(deps: UsageRecorderDeps): UsageRecorder {
  let tail: Promise<unknown> = Promise.resolve();

  function enqueue<T>(step: () => Promise<T>, fallback: T): Promise<T> {
    const run = tail.then(step).catch(() => fallback);
    tail = run;
    return run;
  }

  function readWebStorage(): UsageRecord {
    try {
      const text = deps.webStorage().getItem(USAGE_WEB_STORAGE_KEY);
      return text == null ? EMPTY_USAGE_RECORD : readUsageRecord(JSON.parse(text));
    } catch {
      return EMPTY_USAGE_RECORD;
    }
  }

  async function readCurrent(): Promise<UsageRecord> {
    let stored: unknown;
    try {
      const store = await deps.openStore();
      stored = await store.get(USAGE_STORE_KEY);
    } catch {
      return readWebStorage();
    }
    return readUsageRecord(stored);
  }

  async function write(record: UsageRecord): Promise<void> {
    try {
      const store = await deps.openStore();
      await store.set(USAGE_STORE_KEY, record);
      await store.save();
    } catch {
      // Throws on to the queue, which drops the step, when web storage fails too.
      deps.webStorage().setItem(USAGE_WEB_STORAGE_KEY, JSON.stringify(record));
    }
  }

  return {
    record(event, action) {
      if (!usageAllowed(deps.enabled(), deps.deviceId())) return Promise.resolve();
      if (event === "controller_action" && !action) return Promise.resolve();
      return enqueue(async () => write(countEvent(await readCurrent(), event, action)), undefined);
    },
    read() {
      return enqueue(readCurrent, EMPTY_USAGE_RECORD);
    },
    reset() {
      return enqueue(() => write(EMPTY_USAGE_RECORD), undefined);
    },
  };
}
