import { SlidersHorizontal } from "lucide-react";
import { AdapterList } from "@/adapters/AdapterList";
import { FollowFocusedToolRow } from "@/settings/FollowFocusedToolRow";
import { TerminalShellSelector } from "@/settings/TerminalShellSelector";
import { SettingsSection } from "@/settings/SettingsSection";

export function ToolAdaptersSection() {
  return (
    <SettingsSection heading="Tool adapters" icon={<SlidersHorizontal size={18} />} id="tool-adapters">
      <p className="text-xs text-muted-foreground">
        Native mode works immediately. Optional adapters add richer documented actions using reserved bindings.
        Kestrelon previews every change, detects conflicts, creates a backup, and validates the result before enabling
        optimized mode.
      </p>
      <FollowFocusedToolRow />
      <TerminalShellSelector />
      <AdapterList />
    </SettingsSection>
  );
}
