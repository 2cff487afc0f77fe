import type { ProfileId } from "@/lib/records";

interface ProfileIconProps {
  profile: ProfileId;
  colour: string;
  size?: number;
  className?: string;
}

// The four profile glyphs, 24 by 24 units, drawn in the profile's colour.
export function ProfileIcon({ profile, colour, size = 20, className }: ProfileIconProps) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      aria-hidden="true"
      className={className}
      data-profile-icon={profile}
    >
      {GLYPHS[profile](colour)}
    </svg>
  );
}

const GLYPHS: Record<ProfileId, (colour: string) => React.ReactNode> = {
  // A blocky creature: body with side nubs, four legs and two dark eyes.
  claude: (colour) => (
    <g fill={colour}>
      <rect x="3" y="4" width="18" height="15" rx="1" />
      <rect x="1" y="9" width="2" height="4" />
      <rect x="21" y="9" width="2" height="4" />
      <rect x="5" y="19" width="2" height="3" />
      <rect x="9" y="19" width="2" height="3" />
      <rect x="13" y="19" width="2" height="3" />
      <rect x="17" y="19" width="2" height="3" />
      <rect x="7.5" y="8" width="2" height="3" fill="#15110d" />
      <rect x="14.5" y="8" width="2" height="3" fill="#15110d" />
    </g>
  ),
  // A four-pointed star with two small dots.
  gemini: (colour) => (
    <g fill={colour}>
      <path d="M11 2 C11.8 7.5 14.5 10.2 20 11 C14.5 11.8 11.8 14.5 11 20 C10.2 14.5 7.5 11.8 2 11 C7.5 10.2 10.2 7.5 11 2 Z" />
      <circle cx="19.5" cy="4.5" r="1.6" opacity="0.6" />
      <circle cx="4.5" cy="19.5" r="1.1" opacity="0.4" />
    </g>
  ),
  // A hexagon outline with a filled centre.
  codex: (colour) => (
    <g>
      <path
        d="M12 2.5 L20.2 7.25 L20.2 16.75 L12 21.5 L3.8 16.75 L3.8 7.25 Z"
        fill="none"
        stroke={colour}
        strokeWidth="2"
        strokeLinejoin="round"
      />
      <circle cx="12" cy="12" r="2.6" fill={colour} />
    </g>
  ),
  // A prompt chevron with an underline to its right.
  terminal: (colour) => (
    <g fill="none" stroke={colour} strokeWidth="2.2" strokeLinecap="round" strokeLinejoin="round">
      <path d="M4 6 L10 12 L4 18" />
      <path d="M12.5 18 L20 18" />
    </g>
  ),
};
