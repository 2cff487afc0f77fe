import type { ProfileId } from "@/lib/records";

// The one table of tool profiles: picker order, texts and colour themes.
// Every colour of a theme is a pair of gradient stops (equal stops for a
// flat colour), so that the page can animate between themes through
// registered CSS colour properties.

export type Stops = readonly [string, string];

export interface ProfileTheme {
  accent: string;
  // Accent at 30 %: the light border.
  border: string;
  item: Stops;
  itemHover: Stops;
  card: Stops;
  // To bottom right.
  page: Stops;
  // To right.
  titleBar: Stops;
  // To bottom.
  sidebar: Stops;
}

export interface Profile {
  id: ProfileId;
  label: string;
  description: string;
  theme: ProfileTheme;
}

export function withAlpha(hex: string, alpha: number): string {
  const value = hex.replace("#", "");
  const channel = (at: number) => parseInt(value.slice(at, at + 2), 16);
  return `rgba(${channel(0)}, ${channel(2)}, ${channel(4)}, ${alpha})`;
}

const flat = (colour: string): Stops => [colour, colour];

interface SingleAccent {
  page: Stops;
  titleEnd: string;
  sidebarEnd: string;
  // The terminal's fainter tints.
  faint?: boolean;
}

function singleAccentTheme(accent: string, { page, titleEnd, sidebarEnd, faint = false }: SingleAccent): ProfileTheme {
  return {
    accent,
    border: withAlpha(accent, 0.3),
    item: flat(withAlpha(accent, faint ? 0.05 : 0.1)),
    itemHover: flat(withAlpha(accent, faint ? 0.1 : 0.2)),
    card: flat(withAlpha(accent, 0.05)),
    page,
    titleBar: [withAlpha(accent, faint ? 0.1 : 0.2), titleEnd],
    sidebar: [withAlpha(accent, faint ? 0.1 : 0.15), sidebarEnd],
  };
}

const GEMINI_BLUE = "#4285f4";
const GEMINI_RED = "#ea4335";
const geminiPair = (alpha: number): Stops => [withAlpha(GEMINI_BLUE, alpha), withAlpha(GEMINI_RED, alpha)];

export const PROFILES: readonly Profile[] = [
  {
    id: "claude",
    label: "Claude Code",
    description: "Anthropic's AI assistant",
    theme: singleAccentTheme("#e07856", { page: ["#2d2d2d", "#1a1a1a"], titleEnd: "#2d2d2d", sidebarEnd: "#1a1a1a" }),
  },
  {
    id: "gemini",
    label: "Gemini CLI",
    description: "Google's multimodal AI",
    theme: {
      accent: GEMINI_BLUE,
      border: withAlpha(GEMINI_BLUE, 0.3),
      item: geminiPair(0.1),
      itemHover: geminiPair(0.2),
      card: geminiPair(0.1),
      page: ["#1a1f3a", "#2a1a2a"],
      titleBar: geminiPair(0.2),
      sidebar: geminiPair(0.15),
    },
  },
  {
    id: "codex",
    label: "Codex",
    description: "OpenAI's code model",
    theme: singleAccentTheme("#10a37f", { page: ["#1a1a1a", "#000000"], titleEnd: "#000000", sidebarEnd: "#000000" }),
  },
  {
    id: "terminal",
    label: "Terminal",
    description: "Command-line interface",
    theme: singleAccentTheme("#00ff00", {
      page: ["#000000", "#001a00"],
      titleEnd: "#000000",
      sidebarEnd: "#000000",
      faint: true,
    }),
  },
];

export function profileById(id: ProfileId): Profile {
  return PROFILES.find((profile) => profile.id === id) ?? PROFILES[0];
}

// The CSS custom properties a theme sets on the page's root element.
export function themeVariables(theme: ProfileTheme): Record<string, string> {
  const pair = (name: string, stops: Stops) => ({ [`--${name}-from`]: stops[0], [`--${name}-to`]: stops[1] });
  return {
    "--accent": theme.accent,
    "--accent-border": theme.border,
    ...pair("item", theme.item),
    ...pair("item-hover", theme.itemHover),
    ...pair("card", theme.card),
    ...pair("page", theme.page),
    ...pair("title", theme.titleBar),
    ...pair("side", theme.sidebar),
  };
}
