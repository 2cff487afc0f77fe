import { describe, expect, it } from "vitest";
import { accentColor, contrast, lighten, luminance, textOnAccent } from "./colors";

describe("colour maths", () => {
  it("takes the first hex colour of a theme accent, else grey", () => {
    expect(accentColor("text-[#e07856]")).toBe("#e07856");
    expect(accentColor("linear-gradient(#4285f4, #ea4335)")).toBe("#4285f4");
    expect(accentColor("#abc")).toBe("#abc");
    expect(accentColor("orange")).toBe("#888888");
  });

  it("computes relative luminance and contrast, other forms counting as black", () => {
    expect(luminance("#ffffff")).toBeCloseTo(1, 9);
    expect(luminance("#000000")).toBe(0);
    expect(luminance("#808080")).toBeCloseTo(0.2158605, 6);
    // A channel at the linear segment's edge: 10/255 is at most 0.03928.
    expect(luminance("#0a0000")).toBeCloseTo((10 / 255 / 12.92) * 0.2126, 9);
    expect(luminance("#fff")).toBe(0);
    expect(contrast("#ffffff", "#000000")).toBeCloseTo(21, 9);
    expect(contrast("#000000", "#ffffff")).toBeCloseTo(21, 9);
  });

  it.each(["#e07856", "#4285f4", "#10a37f", "#00ff00"])("writes near-black text on the accent %s", (accent) => {
    expect(textOnAccent(accent)).toBe("#0a0a0f");
  });

  it("writes white on dark accents", () => {
    expect(textOnAccent("#1e3a8a")).toBe("#ffffff");
    expect(textOnAccent("#000000")).toBe("#ffffff");
  });

  it("lightens each channel toward white, leaving other forms alone", () => {
    expect(lighten("#e07856", 0.5)).toBe("#f0bcab");
    expect(lighten("#000000", 0.48)).toBe("#7a7a7a");
    expect(lighten("#10a37f", 0)).toBe("#10a37f");
    expect(lighten("#123456", 1)).toBe("#ffffff");
    expect(lighten("#abc", 0.5)).toBe("#abc");
  });
});
