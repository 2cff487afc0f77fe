import { invoke } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { PROFILE_IDS, TERMINAL_VARIANTS, type EngineState, type ProfileId, type TerminalVariant } from "@/lib/records";
import { createStore } from "@/lib/store";

// The UI's copy of the engine state. Read once at start, then replaced only by
// the answers of the three setters; a failed call keeps the copy and records
// its text as the last error (never shown; the next success clears it).

export interface EngineCopy {
  state: EngineState;
  ready: boolean;
  lastError: string | null;
}

export const DEFAULT_ENGINE_STATE: EngineState = {
  enabled: true,
  activeProfile: "claude",
  activeAdapterMode: "native",
  terminalVariant: "unknown",
  availableProfiles: [...PROFILE_IDS],
};

export const engineStore = createStore<EngineCopy>({ state: DEFAULT_ENGINE_STATE, ready: false, lastError: null });

const asProfile = (id: unknown): ProfileId => (PROFILE_IDS.includes(id as ProfileId) ? (id as ProfileId) : "claude");

// Profile ids the UI does not know read as `claude`.
export function normaliseEngineState(raw: Partial<EngineState> | null | undefined): EngineState {
  const record = raw ?? {};
  const variant = TERMINAL_VARIANTS.includes(record.terminalVariant as TerminalVariant)
    ? (record.terminalVariant as TerminalVariant)
    : "unknown";
  return {
    enabled: typeof record.enabled === "boolean" ? record.enabled : true,
    activeProfile: asProfile(record.activeProfile),
    activeAdapterMode: record.activeAdapterMode === "optimized" ? "optimized" : "native",
    terminalVariant: variant,
    availableProfiles: Array.isArray(record.availableProfiles)
      ? record.availableProfiles.map(asProfile)
      : [...PROFILE_IDS],
  };
}

function errorText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

async function engineCall(command: string, args: Record<string, unknown>, failure: string): Promise<void> {
  try {
    const state = normaliseEngineState(await invoke<EngineState>(command, args));
    engineStore.update((copy) => ({ ...copy, state, lastError: null }));
  } catch (error) {
    logger.error(failure, error);
    engineStore.update((copy) => ({ ...copy, lastError: errorText(error) }));
  }
}

export async function readEngineState(): Promise<void> {
  await engineCall("get_engine_state", {}, "🎮 Failed to read mapping engine state:");
  engineStore.update((copy) => (copy.ready ? copy : { ...copy, ready: true }));
}

export function setActiveProfile(profileId: ProfileId): Promise<void> {
  logger.log("🎮 Active mapping profile:", profileId);
  return engineCall("set_active_profile", { profileId }, "🎮 Failed to set active profile:");
}

export function setTerminalVariant(variantId: TerminalVariant): Promise<void> {
  logger.log("🎮 Terminal variant:", variantId);
  return engineCall("set_terminal_variant", { variantId }, "🎮 Failed to set terminal variant:");
}

// The mapping switch: toggles the latest `enabled` the UI has received, read at
// the moment of the click, not when the switch was drawn.
export function toggleMapping(): Promise<void> {
  const enabled = !engineStore.get().state.enabled;
  logger.log("🎮 Mapping engine enabled:", enabled);
  return engineCall("set_engine_enabled", { enabled }, "🎮 Failed to set engine enabled:");
}
