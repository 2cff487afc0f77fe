import { Settings } from "lucide-react";
import type { ProfileId } from "@/lib/records";
import { profileById } from "@/profiles/profiles";
import { ProfilePicker } from "@/profiles/ProfilePicker";
import { MappingSwitch } from "@/frame/MappingSwitch";
import { ProductGlyph } from "@/frame/ProductGlyph";
import { beginWindowDrag } from "@/frame/windowDrag";

interface TitleBarProps {
  profile: ProfileId;
  /** Why the profile is the engine's choice ("Following: Codex in xterm", "Chosen by hand"); empty hides it. */
  profileReason: string;
  onSelectProfile(profile: ProfileId): void;
  pickerOpenRequest: number;
  onOpenSettings(): void;
}

// The window's drag region: a press anywhere but on its controls moves the window.
export function TitleBar({
  profile,
  profileReason,
  onSelectProfile,
  pickerOpenRequest,
  onOpenSettings,
}: TitleBarProps) {
  const accent = profileById(profile).theme.accent;
  return (
    <header
      data-testid="title-bar"
      onMouseDown={beginWindowDrag}
      className="title-bar flex h-16 shrink-0 items-center justify-between px-4"
    >
      <div className="flex items-center gap-2.5">
        <ProductGlyph size={28} className="text-accent-theme" />
        <h1 className="text-lg font-bold tracking-tight">Kestrelon</h1>
      </div>
      <div className="flex items-center gap-3">
        <MappingSwitch accent={accent} />
        {profileReason && (
          <span data-testid="profile-reason" className="text-xs text-muted-foreground">
            {profileReason}
          </span>
        )}
        <ProfilePicker selected={profile} onSelect={onSelectProfile} openRequest={pickerOpenRequest} />
        <button
          type="button"
          aria-label="Settings"
          title="Settings"
          onClick={onOpenSettings}
          className="rounded-md p-2 text-muted-foreground hover:bg-white/10 hover:text-foreground"
        >
          <Settings size={20} aria-hidden />
        </button>
      </div>
    </header>
  );
}
