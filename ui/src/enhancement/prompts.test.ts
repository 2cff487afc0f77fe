import { describe, expect, it } from "vitest";
import { buildEnhancementContext, type EnhancementContext } from "./context";
import { cleanAnswer } from "./cleanAnswer";
import { languageForExtension } from "./languages";
import { buildGeminiPrompt, buildSystemPrompt } from "./prompts";

function context(appId: string, language: string | null, kestrelonMode = "claude"): EnhancementContext {
  return { appName: "App", appId, windowTitle: "", fileExtension: null, language, kestrelonMode };
}

describe("language by file extension", () => {
  it.each([
    ["tsx", "TypeScript (React)"],
    [".TSX", "TypeScript (React)"],
    ["Dockerfile", "Dockerfile"],
    ["h", "C/C++ Header"],
    ["ps1", "PowerShell"],
    ["rst", "reStructuredText"],
    ["exe", null],
    ["toString", null],
    ["", null],
    [null, null],
  ])("%s -> %s", (extension, language) => {
    expect(languageForExtension(extension)).toBe(language);
  });

  it("fills the context from the window and the profile", () => {
    const window = {
      app_name: "Code",
      app_id: "vscode",
      window_title: "main.rs - kestrelon",
      file_name: "main.rs",
      file_extension: "rs",
    };
    expect(buildEnhancementContext(window, "codex")).toEqual({
      appName: "Code",
      appId: "vscode",
      windowTitle: "main.rs - kestrelon",
      fileExtension: "rs",
      language: "Rust",
      kestrelonMode: "codex",
    });
  });
});

describe("system prompt", () => {
  it("spells out the default prompt with a language and the profile", () => {
    expect(buildSystemPrompt(context("unknown", "Python", "gemini"))).toBe(
      [
        "You are an AI assistant helping enhance dictated text.",
        "Transform the user's spoken words into clear, well-structured text appropriate for their context.",
        "",
        "Guidelines:",
        "- Improve clarity and grammar",
        "- Maintain the user's intent and tone",
        "- Format appropriately for the context",
        "- Be concise",
        "- Output ONLY the enhanced text, no explanations",
        "",
        "The user is currently editing a Python file.",
        "",
        'The user is using Kestrelon in "gemini" mode, indicating they\'re working with Google Gemini.',
      ].join("\n"),
    );
  });

  // First line, second line, number of guidelines and the last one, per app id.
  const bases: [string, string, string, number, string][] = [
    [
      "vscode",
      "You are an AI assistant helping a developer with code-related dictation.",
      "The user is dictating in Visual Studio Code. Transform their spoken words into clear, well-structured text appropriate for coding contexts.",
      6,
      "- Output ONLY the enhanced text, no explanations",
    ],
    [
      "cursor",
      "You are an AI assistant helping a developer with AI-assisted coding.",
      "The user is dictating in Cursor (AI code editor). Transform their spoken words into effective AI prompts.",
      5,
      "- Output ONLY the enhanced prompt, no explanations",
    ],
    [
      "terminal",
      "You are an AI assistant helping with command-line operations.",
      "The user is dictating in a terminal. Transform their spoken words into appropriate text or commands.",
      5,
      "- Output ONLY the enhanced text, no explanations",
    ],
    [
      "browser",
      "You are an AI assistant helping with web browsing and communication.",
      "The user is dictating in a web browser. Transform their spoken words into clear, polished text.",
      5,
      "- Output ONLY the enhanced text, no explanations",
    ],
    [
      "slack",
      "You are an AI assistant helping with workplace communication.",
      "The user is dictating a Slack message. Transform their spoken words into clear, professional messaging.",
      5,
      "- Output ONLY the enhanced message, no explanations",
    ],
    [
      "chrome",
      "You are an AI assistant helping enhance dictated text.",
      "Transform the user's spoken words into clear, well-structured text appropriate for their context.",
      5,
      "- Output ONLY the enhanced text, no explanations",
    ],
    [
      "VSCode",
      "You are an AI assistant helping enhance dictated text.",
      "Transform the user's spoken words into clear, well-structured text appropriate for their context.",
      5,
      "- Output ONLY the enhanced text, no explanations",
    ],
  ];

  it.each(bases)("app id %s, with and without a language", (appId, first, second, count, last) => {
    for (const language of [null, "Go"]) {
      const lines = buildSystemPrompt(context(appId, language, "terminal")).split("\n");
      expect(lines.slice(0, 4)).toEqual([first, second, "", "Guidelines:"]);
      const guidelines = lines.slice(4, 4 + count);
      expect(guidelines.every((line) => line.startsWith("- "))).toBe(true);
      expect(guidelines.at(-1)).toBe(last);
      const tail = language ? ["", "The user is currently editing a Go file."] : [];
      expect(lines.slice(4 + count)).toEqual([
        ...tail,
        "",
        'The user is using Kestrelon in "terminal" mode, indicating they\'re working with terminal.',
      ]);
    }
  });

  it.each([
    ["claude", "Claude AI"],
    ["gemini", "Google Gemini"],
    ["codex", "OpenAI Codex"],
    ["terminal", "terminal"],
    ["other", "terminal"],
  ])("profile %s names %s", (profile, tool) => {
    expect(
      buildSystemPrompt(context("vscode", null, profile))
        .split("\n")
        .at(-1),
    ).toBe(`The user is using Kestrelon in "${profile}" mode, indicating they're working with ${tool}.`);
  });

  it("puts the utterance in quotes after the separator", () => {
    const prompt = buildGeminiPrompt(context("slack", null), "say hi to the team");
    expect(prompt).toBe(
      `${buildSystemPrompt(context("slack", null))}\n\n---\n\nDictated text to enhance:\n"say hi to the team"`,
    );
  });
});

describe("answer cleaning", () => {
  it.each([
    ["plain", "Fix the bug.", "Fix the bug."],
    ["double quotes", '"Fix the bug."', "Fix the bug."],
    ["single quotes", "'Fix the bug.'", "Fix the bug."],
    ["only one pair of quotes", "\"'nested'\"", "'nested'"],
    ["a fence with a language word", "```typescript\nconst x = 1;\n```", "const x = 1;"],
    ["a fence without a word", "```\nls -la\n```", "ls -la"],
    ["quotes around a fence", '"```bash\nls -la\n```"', "ls -la"],
    ["inner backticks stay", "Run `make` first", "Run `make` first"],
  ])("%s", (_desc, answer, cleaned) => {
    expect(cleanAnswer(answer)).toBe(cleaned);
  });
});
