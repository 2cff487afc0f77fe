import * as Slider from "@radix-ui/react-slider";
import { AlertCircle } from "lucide-react";
import { useEffect, useRef } from "react";
import { identity, useStore } from "@/lib/store";
import {
  TUNING_RANGES,
  commitInputTuning,
  inputTuningRefusalStore,
  inputTuningStore,
  previewInputTuning,
  readInputTuning,
  type InputTuningKey,
} from "@/settings/inputTuning";
import { SettingsSection } from "@/settings/SettingsSection";

interface SliderRowProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step: number;
  onChange(value: number): void;
  onCommit(value: number): void;
}

function SliderRow({ label, value, min, max, step, onChange, onCommit }: SliderRowProps) {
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
        onValueCommit={([next]) => onCommit(next)}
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

const ROWS: { key: InputTuningKey; label: string }[] = [
  { key: "stickDeadzone", label: "Stick Deadzone" },
  { key: "triggerThreshold", label: "Trigger Threshold" },
];

// The line under the sliders when the backend refused the last change (the
// sliders are back at the engine's values by then). It scrolls itself into
// view, so that a slider moved by the keyboard near the dialog's edge never
// looks as if nothing happened.
function RefusalLine({ text }: { text: string }) {
  const line = useRef<HTMLParagraphElement>(null);
  useEffect(() => line.current?.scrollIntoView?.({ block: "nearest" }), [text]);
  return (
    <p
      ref={line}
      role="alert"
      data-testid="tuning-error"
      className="flex items-start gap-1.5 text-xs text-red-200 select-text"
    >
      <AlertCircle size={14} className="mt-0.5 shrink-0 text-destructive" aria-hidden />
      <span>Not changed: {text}</span>
    </p>
  );
}

// The sliders show the stored values as the dialog opens; a slider sends its
// value to the engine when it is let go.
export function InputSection() {
  const tuning = useStore(inputTuningStore, identity);
  const refusal = useStore(inputTuningRefusalStore, identity);
  useEffect(() => void readInputTuning(), []);
  return (
    <SettingsSection heading="Input Settings" id="input">
      {ROWS.map(({ key, label }) => (
        <SliderRow
          key={key}
          label={label}
          value={tuning[key]}
          {...TUNING_RANGES[key]}
          onChange={(value) => previewInputTuning(key, value)}
          onCommit={(value) => void commitInputTuning(key, value)}
        />
      ))}
      {refusal !== null && <RefusalLine text={refusal} />}
    </SettingsSection>
  );
}
