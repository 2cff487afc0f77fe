import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { ChevronDown } from "lucide-react";
import type { ProfileId } from "@/lib/records";
import { cn } from "@/lib/utils";
import { PROFILES, profileById } from "@/profiles/profiles";
import { ProfileIcon } from "@/profiles/ProfileIcon";
import { menuKey, menuPosition, type MenuPosition } from "@/profiles/pickerRules";

interface ProfilePickerProps {
  selected: ProfileId;
  onSelect(profile: ProfileId): void;
  // Increased by the controller's `profile_picker` action; each increase opens the menu.
  openRequest: number;
}

export function ProfilePicker({ selected, onSelect, openRequest }: ProfilePickerProps) {
  const buttonRef = useRef<HTMLButtonElement>(null);
  const itemRefs = useRef<(HTMLButtonElement | null)[]>([]);
  const [position, setPosition] = useState<MenuPosition | null>(null);
  const open = position !== null;
  const profile = profileById(selected);

  const place = useCallback(() => {
    const button = buttonRef.current;
    if (button) setPosition(menuPosition(button.getBoundingClientRect(), window.innerWidth));
  }, []);
  const close = useCallback(() => {
    setPosition(null);
    buttonRef.current?.focus();
  }, []);

  useEffect(() => {
    if (openRequest === 0) return;
    const frame = requestAnimationFrame(place);
    return () => cancelAnimationFrame(frame);
  }, [openRequest, place]);

  useEffect(() => {
    if (!open) return;
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [open, place]);

  // Focus the first item once, when the menu opens.
  useLayoutEffect(() => {
    if (open) itemRefs.current[0]?.focus();
  }, [open]);

  const onKeyDown = (event: React.KeyboardEvent) => {
    const current = itemRefs.current.findIndex((item) => item === document.activeElement);
    const outcome = menuKey(event.key, Math.max(0, current), PROFILES.length);
    if (!outcome) return;
    event.preventDefault();
    if ("close" in outcome) close();
    else itemRefs.current[outcome.focus]?.focus();
  };

  const choose = (id: ProfileId) => {
    onSelect(id);
    close();
  };

  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        data-testid="profile-picker"
        aria-label={`Switch tool profile, current: ${profile.label}`}
        aria-haspopup="menu"
        aria-expanded={open}
        title="Switch the active tool profile"
        onClick={() => (open ? close() : place())}
        className="glass-subtle flex items-center gap-2 rounded-full border border-white/15 px-3 py-1.5 text-sm font-semibold"
        style={{ color: profile.theme.accent }}
      >
        <ProfileIcon profile={profile.id} colour={profile.theme.accent} size={18} />
        <span>{profile.label}</span>
        <ChevronDown size={16} className={cn(open && "rotate-180")} />
      </button>
      {open &&
        createPortal(
          <>
            <div
              className="fixed inset-0 z-[90]"
              data-testid="profile-menu-backdrop"
              onClick={() => setPosition(null)}
            />
            <div
              role="menu"
              aria-label="Tool profiles"
              onKeyDown={onKeyDown}
              className="profile-menu fixed z-[100] w-72 overflow-hidden rounded-lg border border-white/10 p-1.5"
              style={{ top: position.top, right: position.right }}
            >
              {PROFILES.map((item, index) => (
                <button
                  key={item.id}
                  ref={(element) => {
                    itemRefs.current[index] = element;
                  }}
                  type="button"
                  role="menuitem"
                  tabIndex={-1}
                  data-profile={item.id}
                  aria-current={item.id === selected ? "true" : undefined}
                  onClick={() => choose(item.id)}
                  className="profile-menu-item my-0.5 flex w-full items-center gap-3 rounded-md border-l-4 px-3 py-2 text-left outline-none focus-visible:ring-2 focus-visible:ring-white/40"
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
                </button>
              ))}
            </div>
          </>,
          document.body,
        )}
    </>
  );
}
