// Colour maths for the dashboard: the accent taken from a theme's accent text,
// the text colour that reads on it, and lightened tints. Pure functions.

const FALLBACK_ACCENT = "#888888";
const DARK_TEXT = "#0a0a0f";
const LIGHT_TEXT = "#ffffff";

/** The first "#" followed by 3 to 8 hex digits in a theme's accent text, or #888888. */
export function accentColor(themeAccent: string): string {
  const match = /#[0-9a-fA-F]{3,8}/.exec(themeAccent);
  return match ? match[0] : FALLBACK_ACCENT;
}

function channels(color: string): [number, number, number] | null {
  const match = /^#?([0-9a-fA-F]{2})([0-9a-fA-F]{2})([0-9a-fA-F]{2})$/.exec(color);
  if (!match) return null;
  return [parseInt(match[1], 16), parseInt(match[2], 16), parseInt(match[3], 16)];
}

/** Relative luminance of a six-digit hex colour; anything else counts as 0. */
export function luminance(color: string): number {
  const rgb = channels(color);
  if (!rgb) return 0;
  const [r, g, b] = rgb.map((channel) => {
    const v = channel / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

export function contrast(a: string, b: string): number {
  const [la, lb] = [luminance(a), luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** The near-black text unless white contrasts more with the accent. */
export function textOnAccent(accent: string): string {
  return contrast(DARK_TEXT, accent) >= contrast(LIGHT_TEXT, accent) ? DARK_TEXT : LIGHT_TEXT;
}

/** Moves each channel the fraction f of the way to 255; non six-digit colours stay as given. */
export function lighten(color: string, f: number): string {
  const rgb = channels(color);
  if (!rgb) return color;
  const hex = rgb.map((d) =>
    Math.round(d + (255 - d) * f)
      .toString(16)
      .padStart(2, "0"),
  );
  return `#${hex.join("")}`;
}

/** The colour at an alpha given as a byte (0x1f = about 12 %), for any CSS colour form. */
export function withAlpha(color: string, alpha: number): string {
  const percent = Math.round((alpha / 255) * 10000) / 100;
  return `color-mix(in srgb, ${color} ${percent}%, transparent)`;
}
