import { describe, expect, it } from "vitest";
import { PROFILES, profileById, themeVariables, withAlpha } from "@/profiles/profiles";

describe("the profile table", () => {
  it("lists the four profiles in picker order with their texts and accents", () => {
    expect(PROFILES.map((p) => [p.id, p.label, p.description, p.theme.accent])).toEqual([
      ["claude", "Claude Code", "Anthropic's AI assistant", "#e07856"],
      ["gemini", "Gemini CLI", "Google's multimodal AI", "#4285f4"],
      ["codex", "Codex", "OpenAI's code model", "#10a37f"],
      ["terminal", "Terminal", "Command-line interface", "#00ff00"],
    ]);
  });

  it("derives each border from the accent at 30 %", () => {
    for (const { theme } of PROFILES) expect(theme.border).toBe(withAlpha(theme.accent, 0.3));
    expect(withAlpha("#e07856", 0.3)).toBe("rgba(224, 120, 86, 0.3)");
  });

  it("keeps the themes' distinct colours", () => {
    const claude = profileById("claude").theme;
    expect(claude.page).toEqual(["#2d2d2d", "#1a1a1a"]);
    expect(claude.titleBar).toEqual([withAlpha("#e07856", 0.2), "#2d2d2d"]);
    expect(claude.sidebar).toEqual([withAlpha("#e07856", 0.15), "#1a1a1a"]);
    const gemini = profileById("gemini").theme;
    expect(gemini.card).toEqual([withAlpha("#4285f4", 0.1), withAlpha("#ea4335", 0.1)]);
    expect(gemini.page).toEqual(["#1a1f3a", "#2a1a2a"]);
    const codex = profileById("codex").theme;
    expect(codex.page).toEqual(["#1a1a1a", "#000000"]);
    const terminal = profileById("terminal").theme;
    expect(terminal.item).toEqual([withAlpha("#00ff00", 0.05), withAlpha("#00ff00", 0.05)]);
    expect(terminal.itemHover[0]).toBe(withAlpha("#00ff00", 0.1));
    expect(terminal.titleBar).toEqual([withAlpha("#00ff00", 0.1), "#000000"]);
    expect(terminal.page).toEqual(["#000000", "#001a00"]);
  });

  it("turns a theme into the page's custom properties", () => {
    const variables = themeVariables(profileById("codex").theme);
    expect(variables["--accent"]).toBe("#10a37f");
    expect(variables["--page-from"]).toBe("#1a1a1a");
    expect(variables["--side-to"]).toBe("#000000");
    expect(Object.keys(variables)).toHaveLength(14);
  });
});
