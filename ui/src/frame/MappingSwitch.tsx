import { Power } from "lucide-react";
import { engineStore, toggleMapping } from "@/lib/engineState";
import { useStore } from "@/lib/store";
import { cn } from "@/lib/utils";

const selectEnabled = (copy: { state: { enabled: boolean } }) => copy.state.enabled;

// Pauses or resumes the mapping engine. The click toggles the latest state
// the UI has received, read at the moment of the click.
export function MappingSwitch({ accent }: { accent: string }) {
  const enabled = useStore(engineStore, selectEnabled);
  return (
    <button
      type="button"
      data-testid="mapping-switch"
      aria-pressed={enabled}
      title={
        enabled
          ? "Mapping is active. Click to pause controller input."
          : "Mapping is paused. Click to resume controller input."
      }
      onClick={() => void toggleMapping()}
      className={cn(
        "flex items-center gap-2 rounded-full border px-3 py-1.5 text-sm font-medium",
        !enabled && "text-muted-foreground/70",
      )}
      style={{ borderColor: accent, color: enabled ? accent : undefined }}
    >
      <Power size={16} />
      <span>{enabled ? "Mapping on" : "Mapping paused"}</span>
    </button>
  );
}
