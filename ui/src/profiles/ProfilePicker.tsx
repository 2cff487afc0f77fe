import { useEffect, useState } from "react";
import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { ChevronDown } from "lucide-react";
import type { ProfileId } from "@/lib/records";
import { cn } from "@/lib/utils";
import { PROFILES, profileById } from "@/profiles/profiles";
import { ProfileIcon } from "@/profiles/ProfileIcon";

interface ProfilePickerProps {
  selected: ProfileId;
  onSelect(profile: ProfileId): void;
  // Increased by the controller's `profile_picker` action; each increase opens the menu.
  openRequest: number;
}

// The menu opens 8 px below the button, its right edge on the button's and
// never closer than 8 px to the window's edge. Radix brings the focus to the
// first item, wraps Up and Down, jumps with Home and End, closes on Escape
// or a click outside, and gives the focus back to the button. Not modal (a
// menu hides nothing else from assistive technology) and not portalled, so
// that it stays inside the header's landmark.
export function ProfilePicker({ selected, onSelect, openRequest }: ProfilePickerProps) {
  const [open, setOpen] = useState(false);
  const profile = profileById(selected);

  useEffect(() => {
    if (openRequest === 0) return;
    const frame = requestAnimationFrame(() => setOpen(true));
    return () => cancelAnimationFrame(frame);
  }, [openRequest]);

  return (
    <DropdownMenu.Root open={open} onOpenChange={setOpen} modal={false}>
      <DropdownMenu.Trigger asChild>
        <button
          type="button"
          data-testid="profile-picker"
          aria-label={`Switch tool profile, current: ${profile.label}`}
          title="Switch the active tool profile"
          className="glass-subtle flex items-center gap-2 rounded-full border border-white/15 px-3 py-1.5 text-sm font-semibold"
          style={{ color: profile.theme.accent }}
        >
          <ProfileIcon profile={profile.id} colour={profile.theme.accent} size={18} />
          <span>{profile.label}</span>
          <ChevronDown size={16} className={cn(open && "rotate-180")} />
        </button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Content
        aria-label="Tool profiles"
        side="bottom"
        align="end"
        sideOffset={8}
        collisionPadding={8}
        loop
        className="profile-menu z-[100] w-72 overflow-hidden rounded-lg border border-white/10 p-1.5"
      >
        {PROFILES.map((item) => (
          <DropdownMenu.Item
            key={item.id}
            data-profile={item.id}
            aria-current={item.id === selected ? "true" : undefined}
            onSelect={() => onSelect(item.id)}
            className="profile-menu-item my-0.5 flex w-full cursor-default items-center gap-3 rounded-md border-l-4 px-3 py-2 text-left outline-none data-[highlighted]:ring-2 data-[highlighted]:ring-white/40"
            style={
              {
                borderLeftColor: item.id === selected ? item.theme.accent : "transparent",
                "--item-bg": `linear-gradient(to right, ${item.theme.item[0]}, ${item.theme.item[1]})`,
                "--item-hover-bg": `linear-gradient(to right, ${item.theme.itemHover[0]}, ${item.theme.itemHover[1]})`,
              } as React.CSSProperties
            }
            data-selected={item.id === selected}
          >
            <ProfileIcon profile={item.id} colour={item.theme.accent} size={24} />
            <span className="flex min-w-0 flex-col">
              <span className="font-bold text-foreground">{item.label}</span>
              <span className="text-xs text-muted-foreground">{item.description}</span>
            </span>
          </DropdownMenu.Item>
        ))}
      </DropdownMenu.Content>
    </DropdownMenu.Root>
  );
}
