import type { ComponentProps } from "react";
import { keysRoute } from "@/lib/bridge";
import type { Platform, ProfileId } from "@/lib/records";
import { AiEnhancementCard } from "@/sidebar/AiEnhancementCard";
import { LiveActiveWindowCard, LiveControllerCard } from "@/sidebar/LiveCards";
import { VoiceInputCard } from "@/sidebar/VoiceInputCard";

interface SidebarProps {
  profile: ProfileId;
  accent: string;
  platform: Platform;
  voice: ComponentProps<typeof VoiceInputCard>;
  onSetupHelp(): void;
  onConfigureAi(): void;
}

export function Sidebar({ profile, accent, platform, voice, onSetupHelp, onConfigureAi }: SidebarProps) {
  // The path the engine's keys take, fixed for the session at start.
  const inputMode = keysRoute() ?? "No key output";
  return (
    <aside data-testid="sidebar" className="side-bar flex w-64 shrink-0 flex-col gap-3 overflow-y-auto p-3">
      <LiveControllerCard accent={accent} onSetupHelp={onSetupHelp} />
      <LiveActiveWindowCard platform={platform} />
      <VoiceInputCard {...voice} />
      <AiEnhancementCard accent={accent} onConfigure={onConfigureAi} />
      <dl className="mt-auto space-y-1 pt-2 text-xs">
        <div className="flex items-center justify-between">
          <dt className="text-muted-foreground">Profile</dt>
          <dd data-testid="sidebar-profile" className="font-mono">
            {profile}
          </dd>
        </div>
        <div className="flex items-center justify-between">
          <dt className="shrink-0 text-muted-foreground">Input mode</dt>
          <dd data-testid="sidebar-input-mode" className="min-w-0 truncate pl-2 text-right" title={inputMode}>
            {inputMode}
          </dd>
        </div>
      </dl>
    </aside>
  );
}
