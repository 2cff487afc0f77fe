// The records the backend answers with, as the page reads them.

export type ProfileId = "claude" | "gemini" | "codex" | "terminal";
export type TerminalVariant = "unknown" | "zsh" | "bash" | "powershell";
export type AdapterMode = "native" | "optimized";
export type Layer = "base" | "command";
export type Platform = "windows" | "macos" | "linux" | "unknown";

export const PROFILE_IDS: readonly ProfileId[] = ["claude", "gemini", "codex", "terminal"];
export const TERMINAL_VARIANTS: readonly TerminalVariant[] = ["unknown", "zsh", "bash", "powershell"];

export interface ActionEvent {
  sequence: number;
  semanticAction: string;
  available: boolean;
  unavailableReason: string | null;
  profile: string;
  adapterMode: string;
  layer: string;
}

export interface ControllerState {
  connected: boolean;
  name: string;
  battery: number | null;
  buttons: Record<string, boolean>;
  axes: Record<string, number | null>;
  layer_active: boolean;
  interrupt_hold_progress: number;
  action_sequence: number;
  last_action: string | null;
  last_action_available: boolean;
  last_action_unavailable_reason: string | null;
  action_events: ActionEvent[];
  /** The engine sends nothing: the app's own window has the focus. Absent from older backends. */
  preview?: boolean;
  /** The engine's profile, which the backend may change as it follows the focused tool. Absent from older backends. */
  active_profile?: ProfileId;
  /** Why the profile is that one: "Chosen by hand", "Following: Codex in xterm", or "". */
  profile_reason?: string;
}

export const NO_CONTROLLER: ControllerState = {
  connected: false,
  name: "No controller",
  battery: null,
  buttons: {},
  axes: {},
  layer_active: false,
  interrupt_hold_progress: 0,
  action_sequence: 0,
  last_action: null,
  last_action_available: false,
  last_action_unavailable_reason: null,
  action_events: [],
  preview: false,
};

export interface EngineState {
  enabled: boolean;
  activeProfile: ProfileId;
  activeAdapterMode: AdapterMode;
  terminalVariant: TerminalVariant;
  availableProfiles: ProfileId[];
}

export interface WindowContext {
  app_name: string;
  window_title: string;
  file_name: string | null;
  file_extension: string | null;
  app_id: string;
}

export const UNKNOWN_WINDOW: WindowContext = {
  app_name: "Unknown",
  window_title: "",
  file_name: null,
  file_extension: null,
  app_id: "unknown",
};

export interface ToolAdapterStatus {
  profile: ProfileId;
  mode: AdapterMode;
  supported: boolean;
  detected: boolean;
  version: string | null;
  executablePath: string | null;
  capabilityState: "optimized" | "fallback" | "native";
  capabilities: string[];
  installed: boolean;
  repairable: boolean;
  configPath: string;
  backupPath: string | null;
  preview: string[];
  conflicts: string[];
  message: string;
}
