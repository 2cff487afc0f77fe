import { memo } from "react";
import { BatteryFull, BatteryLow, BatteryMedium, CircleQuestionMark, Gamepad2, type LucideIcon } from "lucide-react";
import type { ControllerState } from "@/lib/records";
import { accentColours } from "./accent";

interface BatteryLook {
  icon: LucideIcon;
  colour: string;
}

export function batteryLook(percent: number): BatteryLook {
  if (percent < 20) return { icon: BatteryLow, colour: "var(--color-destructive)" };
  if (percent < 50) return { icon: BatteryMedium, colour: "#facc15" };
  return { icon: BatteryFull, colour: "#4ade80" };
}

function axisValue(state: ControllerState, name: string): number {
  const value = state.axes[name];
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function StickReadout({ title, state, x, y }: { title: string; state: ControllerState; x: string; y: string }) {
  return (
    <div>
      <div className="text-xs text-muted-foreground">{title}</div>
      <div className="font-mono text-xs leading-4">
        <div>X: {axisValue(state, x).toFixed(2)}</div>
        <div>Y: {axisValue(state, y).toFixed(2)}</div>
      </div>
    </div>
  );
}

function TriggerReadout({ title, value, accent }: { title: string; value: number; accent: string }) {
  const fill = Math.min(1, Math.max(0, value)) * 100;
  return (
    <div>
      <div className="text-xs text-muted-foreground">{title}</div>
      <div className="mt-1.5 h-1.5 overflow-hidden rounded-full bg-white/10">
        <div className="h-full rounded-full" style={{ width: `${fill}%`, background: accent }} />
      </div>
    </div>
  );
}

interface Props {
  controller: ControllerState;
  accent: string;
  onSetupHelp: () => void;
}

function Card({ controller, accent, onSetupHelp }: Props) {
  const { accent: colour } = accentColours(accent);
  const battery = controller.battery != null ? batteryLook(controller.battery) : null;
  return (
    <section data-card="controller" className="glass flex flex-col gap-3 rounded-lg p-4">
      <div className="flex items-center gap-3">
        <Gamepad2 size={22} className="shrink-0" style={{ color: controller.connected ? colour : undefined }} />
        <div className="min-w-0 flex-1">
          <div className="truncate text-sm font-semibold">
            {controller.connected ? controller.name : "No Controller"}
          </div>
          <div className="text-xs text-muted-foreground">
            {controller.connected ? "Connected" : "Waiting for controller..."}
          </div>
        </div>
        {battery && controller.battery != null && (
          <span className="flex shrink-0 items-center gap-1 text-xs" data-battery={controller.battery}>
            <battery.icon size={16} style={{ color: battery.colour }} />
            {controller.battery}%
          </span>
        )}
      </div>
      {controller.connected ? (
        <div className="grid grid-cols-2 gap-3">
          <StickReadout title="Left Stick" state={controller} x="left_x" y="left_y" />
          <StickReadout title="Right Stick" state={controller} x="right_x" y="right_y" />
          <TriggerReadout title="L2 Trigger" value={axisValue(controller, "left_trigger")} accent={colour} />
          <TriggerReadout title="R2 Trigger" value={axisValue(controller, "right_trigger")} accent={colour} />
        </div>
      ) : (
        <button
          type="button"
          onClick={onSetupHelp}
          className="flex w-full items-center justify-center gap-2 rounded-md border px-3 py-1.5 text-sm font-medium hover:bg-white/5"
          style={{ borderColor: "var(--accent-border, rgba(255,255,255,0.2))", color: colour }}
        >
          <CircleQuestionMark size={16} />
          Setup Help
        </button>
      )}
    </section>
  );
}

export const ControllerCard = memo(Card);
