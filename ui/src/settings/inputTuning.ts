import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { defaultPersistenceDeps, type PersistenceDeps } from "@/lib/persistedState";
import { createStore } from "@/lib/store";

// The "Input Settings" sliders: the engine's stick dead zone and trigger
// threshold, kept in the settings store under `stickDeadzone` and
// `triggerThreshold`. The backend restores them into the engine at start;
// a change goes through "plugin:input|set_tuning", which stores it and hands
// it to the engine. The R2 capture machine reads the same threshold. A
// refused change leaves its error in `inputTuningRefusalStore`, shown under
// the sliders until the next change goes through.

export interface InputTuning {
  stickDeadzone: number;
  triggerThreshold: number;
}

export type InputTuningKey = keyof InputTuning;

export interface TuningRange {
  min: number;
  max: number;
  step: number;
}

export const TUNING_RANGES: Record<InputTuningKey, TuningRange> = {
  stickDeadzone: { min: 0, max: 0.5, step: 0.01 },
  triggerThreshold: { min: 0.1, max: 0.9, step: 0.05 },
};

export const DEFAULT_INPUT_TUNING: InputTuning = { stickDeadzone: 0.15, triggerThreshold: 0.5 };

const TUNING_KEYS = Object.keys(TUNING_RANGES) as InputTuningKey[];

export const inputTuningStore = createStore<InputTuning>(
  DEFAULT_INPUT_TUNING,
  (a, b) => a.stickDeadzone === b.stickDeadzone && a.triggerThreshold === b.triggerThreshold,
);

// The backend's error for the last change, while no later change went through.
export const inputTuningRefusalStore = createStore<string | null>(null);

// What the engine holds as far as the page knows: read at start and on
// Settings opening, then each accepted change.
let engineHeld: InputTuning = DEFAULT_INPUT_TUNING;

// A stored value that is not a number within its range reads as its start,
// each value on its own; nothing is written back.
export function normaliseInputTuning(stored: Partial<Record<InputTuningKey, unknown>>): InputTuning {
  const read = (key: InputTuningKey): number => {
    const value = stored[key];
    const { min, max } = TUNING_RANGES[key];
    return typeof value === "number" && value >= min && value <= max ? value : DEFAULT_INPUT_TUNING[key];
  };
  return { stickDeadzone: read("stickDeadzone"), triggerThreshold: read("triggerThreshold") };
}

// Reads the stored values into the store (at start, and as Settings opens).
export async function readInputTuning(
  deps: Pick<PersistenceDeps, "openStore"> = defaultPersistenceDeps(),
): Promise<void> {
  try {
    const store = await deps.openStore();
    const values = await Promise.all(TUNING_KEYS.map((key) => store.get<unknown>(key)));
    engineHeld = normaliseInputTuning(Object.fromEntries(TUNING_KEYS.map((key, i) => [key, values[i]])));
    inputTuningStore.set(engineHeld);
  } catch (error) {
    logger.error("Failed to read input settings:", error);
  }
}

// A slider moving: shown at once, not yet sent.
export function previewInputTuning(key: InputTuningKey, value: number): void {
  inputTuningStore.update((current) => ({ ...current, [key]: value }));
}

// A slider let go: the engine and the settings file get both values. A
// refusal puts back what the engine holds and keeps the backend's reason.
export async function commitInputTuning(key: InputTuningKey, value: number): Promise<void> {
  const next = { ...inputTuningStore.get(), [key]: value };
  inputTuningStore.set(next);
  try {
    await invoke("plugin:input|set_tuning", { ...next });
    engineHeld = next;
    inputTuningRefusalStore.set(null);
    logger.log("Input setting:", key, value);
  } catch (error) {
    logger.error("Failed to save input settings:", error);
    inputTuningStore.set(engineHeld);
    inputTuningRefusalStore.set(refusalText(error));
  }
}

function refusalText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}
