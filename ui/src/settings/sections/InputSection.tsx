import * as Slider from "@radix-ui/react-slider";
import { useState } from "react";
import { SettingsSection } from "@/settings/SettingsSection";

interface SliderRowProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  onChange(value: number): void;
}

function SliderRow({ label, value, min, max, step, onChange }: SliderRowProps) {
  return (
    <div className="space-y-2">
      <div className="flex items-center justify-between text-sm">
        <span>{label}</span>
        <span className="font-mono text-muted-foreground">{Math.round(value * 100)}%</span>
      </div>
      <Slider.Root
        value={[value]}
        min={min}
        max={max}
        step={step}
        onValueChange={([next]) => onChange(next)}
        aria-label={label}
        className="relative flex h-5 touch-none items-center"
      >
        <Slider.Track className="relative h-1.5 grow rounded-full bg-input">
          <Slider.Range className="absolute h-full rounded-full bg-primary" />
        </Slider.Track>
        <Slider.Thumb
          aria-label={label}
          className="block h-4 w-4 rounded-full border-2 border-primary bg-background focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
      </Slider.Root>
    </div>
  );
}

// The two sliders hold their values only while the dialog is open: the
// engine's dead zone and trigger threshold are fixed.
export function InputSection() {
  const [deadzone, setDeadzone] = useState(0.15);
  const [threshold, setThreshold] = useState(0.5);
  return (
    <SettingsSection heading="Input Settings" id="input">
      <SliderRow label="Stick Deadzone" value={deadzone} min={0} max={0.5} step={0.01} onChange={setDeadzone} />
      <SliderRow label="Trigger Threshold" value={threshold} min={0.1} max={0.9} step={0.05} onChange={setThreshold} />
    </SettingsSection>
  );
}
