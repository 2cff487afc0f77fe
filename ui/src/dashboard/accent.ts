import { accentColor, lighten, textOnAccent, withAlpha } from "./colors";

/** The colours the dashboard derives from a theme's accent, computed once per accent. */
export interface AccentColours {
  accent: string;
  onAccent: string;
  /** Primary text of a lit label. */
  litText: string;
  litBackground: string;
  layerChipText: string;
  layerChipBackground: string;
  glow: string;
  overlay: string;
}

const cache = new Map<string, AccentColours>();

export function accentColours(themeAccent: string): AccentColours {
  let colours = cache.get(themeAccent);
  if (!colours) {
    const accent = accentColor(themeAccent);
    colours = {
      accent,
      onAccent: textOnAccent(accent),
      litText: lighten(accent, 0.5),
      litBackground: withAlpha(accent, 0x1f),
      layerChipText: lighten(accent, 0.48),
      layerChipBackground: withAlpha(accent, 0x22),
      glow: withAlpha(accent, 0x3a),
      overlay: withAlpha(accent, 0xf2),
    };
    cache.set(themeAccent, colours);
  }
  return colours;
}
