import * as Select from "@radix-ui/react-select";
import { Check, ChevronDown } from "lucide-react";
import { engineStore, setTerminalVariant } from "@/lib/engineState";
import type { EngineCopy } from "@/lib/engineState";
import type { TerminalVariant } from "@/lib/records";
import { useStore } from "@/lib/store";

export const TERMINAL_VARIANT_TEXTS: readonly { id: TerminalVariant; text: string }[] = [
  { id: "unknown", text: "Not selected" },
  { id: "zsh", text: "Zsh" },
  { id: "bash", text: "Bash / readline" },
  { id: "powershell", text: "PowerShell" },
];

const selectVariant = (copy: EngineCopy) => copy.state.terminalVariant;

// Shows the engine's terminal variant; a choice is sent to the engine and
// shown once the engine's answer arrives.
export function TerminalShellSelector() {
  const variant = useStore(engineStore, selectVariant);
  return (
    <div className="flex items-center justify-between gap-4 rounded-lg border border-white/10 bg-white/[0.03] p-3">
      <div className="min-w-0">
        <p className="text-sm font-medium">Terminal shell adapter</p>
        <p className="text-xs text-muted-foreground">
          Select the shell explicitly so word and line editing never assumes incompatible shortcuts.
        </p>
      </div>
      <Select.Root value={variant} onValueChange={(value) => void setTerminalVariant(value as TerminalVariant)}>
        <Select.Trigger
          data-testid="terminal-variant"
          aria-label="Terminal shell"
          className="flex w-40 shrink-0 items-center justify-between rounded-md border border-input bg-input px-3 py-1.5 text-sm"
        >
          <Select.Value />
          <Select.Icon>
            <ChevronDown size={16} className="text-muted-foreground" />
          </Select.Icon>
        </Select.Trigger>
        <Select.Portal>
          <Select.Content
            position="popper"
            sideOffset={4}
            className="z-[200] w-40 overflow-hidden rounded-md border border-white/10 bg-popover text-popover-foreground shadow-xl"
          >
            <Select.Viewport className="p-1">
              {TERMINAL_VARIANT_TEXTS.map(({ id, text }) => (
                <Select.Item
                  key={id}
                  value={id}
                  data-variant={id}
                  className="relative flex cursor-default items-center rounded px-2 py-1.5 pl-7 text-sm outline-none data-[highlighted]:bg-white/10"
                >
                  <Select.ItemIndicator className="absolute left-2">
                    <Check size={14} />
                  </Select.ItemIndicator>
                  <Select.ItemText>{text}</Select.ItemText>
                </Select.Item>
              ))}
            </Select.Viewport>
          </Select.Content>
        </Select.Portal>
      </Select.Root>
    </div>
  );
}
