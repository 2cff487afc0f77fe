import type { ToolAdapterStatus } from "@/lib/records";
import type { UsageEventName } from "@/lib/usage";

// Which buttons an adapter card offers, and which usage event an operation's
// outcome records. The panel decides nothing else: the status records come
// from the backend as they are.

export type AdapterOperation = "install" | "repair" | "restore";

export const OPERATION_COMMANDS: Record<AdapterOperation, string> = {
  install: "install_tool_adapter",
  repair: "repair_tool_adapter",
  restore: "restore_tool_adapter",
};

export interface CardButtons {
  remove: boolean;
  repair: boolean;
  install: boolean;
  // This card's profile holds the in-progress mark.
  disabled: boolean;
}

type CardFields = Pick<ToolAdapterStatus, "profile" | "mode" | "supported" | "installed" | "repairable" | "conflicts">;

export function cardButtons(status: CardFields, inProgress: string | null): CardButtons {
  const row = status.supported || status.installed;
  return {
    remove: row && status.installed,
    repair: row && status.repairable,
    install: status.supported && status.mode !== "optimized" && status.conflicts.length === 0,
    disabled: inProgress === status.profile,
  };
}

// A failure whose text mentions a conflict (any case) counts as a conflict.
export function usageEventFor(operation: AdapterOperation, failure?: string): UsageEventName {
  if (failure === undefined) return `adapter_${operation}_success`;
  if (failure.toLowerCase().includes("conflict")) return "adapter_conflict";
  return `adapter_${operation}_failure`;
}

export const capabilityText = (capability: string): string => capability.replaceAll("-", " ");
