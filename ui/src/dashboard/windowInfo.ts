import { AppWindow, Code, Globe, MessageSquare, PenTool, Terminal, type LucideIcon } from "lucide-react";

// How the Active Window card names what is in front: an icon per application
// id, a language chip per file extension, and the shortened window title.

const APP_ICONS: Record<string, LucideIcon> = {
  vscode: Code,
  cursor: Code,
  jetbrains: Code,
  xcode: Code,
  terminal: Terminal,
  chrome: Globe,
  firefox: Globe,
  safari: Globe,
  slack: MessageSquare,
  discord: MessageSquare,
  figma: PenTool,
};

export function appIcon(appId: string): LucideIcon {
  return Object.hasOwn(APP_ICONS, appId) ? APP_ICONS[appId] : AppWindow;
}

export interface Language {
  label: string;
  colour: string;
}

const LANGUAGES: Record<string, Language> = {
  ts: { label: "TypeScript", colour: "#60a5fa" },
  tsx: { label: "React TSX", colour: "#60a5fa" },
  js: { label: "JavaScript", colour: "#facc15" },
  jsx: { label: "React JSX", colour: "#facc15" },
  py: { label: "Python", colour: "#4ade80" },
  rs: { label: "Rust", colour: "#fb923c" },
  go: { label: "Go", colour: "#22d3ee" },
  rb: { label: "Ruby", colour: "#f87171" },
  java: { label: "Java", colour: "#f97316" },
  kt: { label: "Kotlin", colour: "#c084fc" },
  swift: { label: "Swift", colour: "#f97316" },
  c: { label: "C", colour: "#93c5fd" },
  cpp: { label: "C++", colour: "#60a5fa" },
  h: { label: "Header", colour: "#d8b4fe" },
  cs: { label: "C#", colour: "#22c55e" },
  php: { label: "PHP", colour: "#818cf8" },
  html: { label: "HTML", colour: "#f97316" },
  css: { label: "CSS", colour: "#3b82f6" },
  scss: { label: "SCSS", colour: "#f472b6" },
  json: { label: "JSON", colour: "#eab308" },
  yaml: { label: "YAML", colour: "#f87171" },
  yml: { label: "YAML", colour: "#f87171" },
  md: { label: "Markdown", colour: "#9ca3af" },
  toml: { label: "TOML", colour: "#6b7280" },
  sql: { label: "SQL", colour: "#60a5fa" },
  sh: { label: "Shell", colour: "#4ade80" },
  bash: { label: "Bash", colour: "#4ade80" },
  zsh: { label: "Zsh", colour: "#4ade80" },
  dockerfile: { label: "Docker", colour: "#60a5fa" },
};

export function languageOf(extension: string | null): Language | null {
  if (!extension) return null;
  const key = extension.toLowerCase();
  return Object.hasOwn(LANGUAGES, key) ? LANGUAGES[key] : null;
}

const TITLE_MAX = 40;

export function shortTitle(title: string): string {
  return title.length > TITLE_MAX ? `${title.slice(0, TITLE_MAX - 3)}...` : title;
}
