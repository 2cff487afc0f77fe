import { useEffect, useRef, useState } from "react";
import { Gamepad2, Settings } from "lucide-react";
import { invoke, listen, platform } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { Button } from "@/components/ui/button";
import { Switch } from "@/components/ui/switch";

interface ControllerState {
  connected: boolean;
  name: string;
  battery?: number | null;
  buttons: Record<string, boolean>;
  axes: Record<string, number>;
  layer_active: boolean;
  action_sequence: number;
  last_action?: string | null;
}

interface EngineState {
  enabled: boolean;
  activeProfile: string;
  activeAdapterMode: string;
  terminalVariant: string;
}

const NO_CONTROLLER: ControllerState = {
  connected: false,
  name: "No controller",
  battery: null,
  buttons: {},
  axes: {},
  layer_active: false,
  action_sequence: 0,
  last_action: null,
};

// One button per command, with the arguments the skeleton sends.
const COMMANDS: { name: string; args?: Record<string, unknown> }[] = [
  { name: "get_controller_state" },
  { name: "get_engine_state" },
  { name: "set_active_profile", args: { profileId: "claude" } },
  { name: "set_terminal_variant", args: { variantId: "bash" } },
  { name: "set_engine_enabled", args: { enabled: true } },
  { name: "get_tool_adapter_statuses" },
  { name: "install_tool_adapter", args: { profileId: "claude" } },
  { name: "repair_tool_adapter", args: { profileId: "claude" } },
  { name: "restore_tool_adapter", args: { profileId: "claude" } },
  { name: "synthesize_key", args: { key: "a", modifiers: [] } },
  { name: "synthesize_mouse_move", args: { dx: 0, dy: 0 } },
  { name: "synthesize_mouse_click", args: { button: "left" } },
  { name: "type_text", args: { text: "" } },
  { name: "start_dictation" },
  { name: "get_window_context" },
  { name: "stop_dictation" },
  { name: "dictation_capability" },
];

// Polls the controller state every 16 ms, skipping a tick while a call is outstanding.
function useControllerState(): ControllerState {
  const [state, setState] = useState<ControllerState>(NO_CONTROLLER);
  const pending = useRef(false);
  useEffect(() => {
    const timer = window.setInterval(() => {
      if (pending.current) return;
      pending.current = true;
      invoke<ControllerState>("get_controller_state")
        .then(setState)
        .catch((error) => logger.error("Failed to get controller state:", error))
        .finally(() => {
          pending.current = false;
        });
    }, 16);
    return () => window.clearInterval(timer);
  }, []);
  return state;
}

function TitleBar({ engine, onToggle }: { engine: EngineState | null; onToggle: (enabled: boolean) => void }) {
  return (
    <header className="glass flex h-16 shrink-0 items-center justify-between border-b border-border px-4">
      <div className="flex items-center gap-2">
        <Gamepad2 size={28} className="text-primary" />
        <span className="font-bold">Kestrelon</span>
      </div>
      <div className="flex items-center gap-3">
        <label className="flex items-center gap-2 text-sm">
          Mapping
          <Switch data-testid="mapping-switch" checked={engine?.enabled ?? true} onCheckedChange={onToggle} />
        </label>
        <Button variant="ghost" aria-label="Settings">
          <Settings size={18} />
        </Button>
      </div>
    </header>
  );
}

function ControllerReadout({ state }: { state: ControllerState }) {
  const pressed = Object.entries(state.buttons)
    .filter(([, down]) => down)
    .map(([name]) => name)
    .sort();
  const axes = Object.entries(state.axes).sort(([a], [b]) => a.localeCompare(b));
  return (
    <section className="glass rounded-lg p-4" data-testid="controller-readout">
      <h2 className="mb-2 font-semibold">Controller</h2>
      <p data-testid="controller-name">
        {state.connected ? "🟢" : "⚪"} {state.name}
        {state.battery != null ? ` · ${state.battery}%` : ""}
      </p>
      <p className="text-sm text-muted-foreground">Layer: {state.layer_active ? "command" : "base"}</p>
      <p className="text-sm text-muted-foreground">Pressed: {pressed.length ? pressed.join(", ") : "none"}</p>
      <p className="text-sm text-muted-foreground">
        Last action: {state.last_action ?? "none"} (#{state.action_sequence})
      </p>
      <ul className="mt-2 grid grid-cols-2 gap-x-4 font-mono text-xs">
        {axes.map(([name, value]) => (
          <li key={name}>
            {name}: {value.toFixed(2)}
          </li>
        ))}
      </ul>
    </section>
  );
}

function CommandPanel() {
  const [result, setResult] = useState<string>("");
  const run = (name: string, args?: Record<string, unknown>) =>
    invoke(name, args)
      .then((value) => setResult(`${name} → ${JSON.stringify(value, null, 2)}`))
      .catch((error) => setResult(`${name} failed: ${error}`));
  return (
    <section className="glass flex min-h-0 flex-col rounded-lg p-4">
      <h2 className="mb-2 font-semibold">Commands</h2>
      <div className="flex flex-wrap gap-2">
        {COMMANDS.map(({ name, args }) => (
          <Button key={name} data-command={name} onClick={() => run(name, args)}>
            {name}
          </Button>
        ))}
      </div>
      <pre
        data-testid="command-result"
        className="mt-3 min-h-24 overflow-auto whitespace-pre-wrap rounded-md bg-muted p-2 font-mono text-xs select-text"
      >
        {result}
      </pre>
    </section>
  );
}

export default function App() {
  const controller = useControllerState();
  const [engine, setEngine] = useState<EngineState | null>(null);

  useEffect(() => {
    invoke<EngineState>("get_engine_state")
      .then(setEngine)
      .catch((error) => logger.error("🎮 Failed to read mapping engine state:", error));
    invoke<EngineState>("set_active_profile", { profileId: "claude" })
      .then(setEngine)
      .catch((error) => logger.error("🎮 Failed to set active profile:", error));
    const unlisten = listen("dictation:message", () => undefined).catch((error) => {
      logger.error("🎤 dictation error:", error);
      return () => undefined;
    });
    return () => {
      unlisten.then((stop) => stop());
    };
  }, []);

  const toggle = (enabled: boolean) =>
    invoke<EngineState>("set_engine_enabled", { enabled })
      .then(setEngine)
      .catch((error) => logger.error("🎮 Failed to set engine enabled:", error));

  return (
    <div className="flex h-full flex-col">
      <TitleBar engine={engine} onToggle={toggle} />
      <main className="flex min-h-0 flex-1 gap-6 overflow-auto p-6">
        <div className="flex w-64 shrink-0 flex-col gap-4">
          <ControllerReadout state={controller} />
          <section className="glass rounded-lg p-4" data-testid="engine-state">
            <h2 className="mb-2 font-semibold">Engine</h2>
            {engine ? (
              <dl className="grid grid-cols-2 text-sm">
                <dt>Enabled</dt>
                <dd>{String(engine.enabled)}</dd>
                <dt>Profile</dt>
                <dd className="font-mono">{engine.activeProfile}</dd>
                <dt>Adapter</dt>
                <dd>{engine.activeAdapterMode}</dd>
                <dt>Shell</dt>
                <dd>{engine.terminalVariant}</dd>
              </dl>
            ) : (
              <p className="text-sm text-muted-foreground">Reading…</p>
            )}
          </section>
        </div>
        <div className="min-w-0 flex-1">
          <CommandPanel />
        </div>
      </main>
      <footer className="flex items-center justify-between border-t border-border px-4 py-1 text-sm">
        <span className="flex items-center gap-2">
          <span className={controller.connected ? "text-primary" : "text-destructive"}>●</span>
          {controller.connected ? controller.name : "No controller"}
        </span>
        <span className="text-muted-foreground">{platform()} · v0.1.2-beta</span>
      </footer>
    </div>
  );
}
