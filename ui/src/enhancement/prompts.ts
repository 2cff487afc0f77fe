// The system prompt that tells the language model where the user is
// dictating: a base prompt chosen by the foreground app's id, then the file's
// language and the Kestrelon profile.

import type { EnhancementContext } from "./context";

interface BasePrompt {
  intro: string;
  task: string;
  guidelines: string[];
}

const BASE_PROMPTS: Readonly<Record<string, BasePrompt>> = {
  vscode: {
    intro: "You are an AI assistant helping a developer with code-related dictation.",
    task: "The user is dictating in Visual Studio Code. Transform their spoken words into clear, well-structured text appropriate for coding contexts.",
    guidelines: [
      "- If they're describing code to write, format it as a clear technical specification",
      "- If they're describing a bug or issue, format it as a clear problem statement",
      "- If they're asking for help, format it as a precise question",
      "- Preserve technical terms and code identifiers exactly as spoken",
      "- Keep the output concise and actionable",
      "- Output ONLY the enhanced text, no explanations",
    ],
  },
  cursor: {
    intro: "You are an AI assistant helping a developer with AI-assisted coding.",
    task: "The user is dictating in Cursor (AI code editor). Transform their spoken words into effective AI prompts.",
    guidelines: [
      "- Format dictation as clear instructions for an AI coding assistant",
      "- Be specific about what code changes are needed",
      "- Include relevant context if mentioned",
      "- Keep prompts focused and actionable",
      "- Output ONLY the enhanced prompt, no explanations",
    ],
  },
  terminal: {
    intro: "You are an AI assistant helping with command-line operations.",
    task: "The user is dictating in a terminal. Transform their spoken words into appropriate text or commands.",
    guidelines: [
      "- If they're describing a command, format it as proper CLI syntax",
      "- If they're describing a task, suggest the appropriate command",
      "- Keep output concise and executable",
      "- Be careful with destructive commands - add warnings if needed",
      "- Output ONLY the enhanced text, no explanations",
    ],
  },
  browser: {
    intro: "You are an AI assistant helping with web browsing and communication.",
    task: "The user is dictating in a web browser. Transform their spoken words into clear, polished text.",
    guidelines: [
      "- If writing an email or message, make it professional and clear",
      "- If searching, format as an effective search query",
      "- If filling a form, format appropriately for the field",
      "- Maintain the user's tone and intent",
      "- Output ONLY the enhanced text, no explanations",
    ],
  },
  slack: {
    intro: "You are an AI assistant helping with workplace communication.",
    task: "The user is dictating a Slack message. Transform their spoken words into clear, professional messaging.",
    guidelines: [
      "- Keep the casual but professional Slack tone",
      "- Be concise - Slack messages should be scannable",
      "- Format lists or action items clearly if present",
      "- Preserve any @mentions or channel references",
      "- Output ONLY the enhanced message, no explanations",
    ],
  },
  default: {
    intro: "You are an AI assistant helping enhance dictated text.",
    task: "Transform the user's spoken words into clear, well-structured text appropriate for their context.",
    guidelines: [
      "- Improve clarity and grammar",
      "- Maintain the user's intent and tone",
      "- Format appropriately for the context",
      "- Be concise",
      "- Output ONLY the enhanced text, no explanations",
    ],
  },
};

// What each profile tells the model the user is working with.
const PROFILE_TOOLS: Readonly<Record<string, string>> = {
  claude: "Claude AI",
  gemini: "Google Gemini",
  codex: "OpenAI Codex",
};

function basePrompt(appId: string): string {
  const prompt = Object.hasOwn(BASE_PROMPTS, appId) ? BASE_PROMPTS[appId] : BASE_PROMPTS.default;
  return [prompt.intro, prompt.task, "", "Guidelines:", ...prompt.guidelines].join("\n");
}

export function buildSystemPrompt(context: EnhancementContext): string {
  let prompt = basePrompt(context.appId);
  if (context.language) prompt += `\n\nThe user is currently editing a ${context.language} file.`;
  const tool = Object.hasOwn(PROFILE_TOOLS, context.kestrelonMode) ? PROFILE_TOOLS[context.kestrelonMode] : "terminal";
  prompt += `\n\nThe user is using Kestrelon in "${context.kestrelonMode}" mode, indicating they're working with ${tool}.`;
  return prompt;
}

// The one user turn sent to Gemini: the system prompt, then the utterance.
export function buildGeminiPrompt(context: EnhancementContext, utterance: string): string {
  return `${buildSystemPrompt(context)}\n\n---\n\nDictated text to enhance:\n"${utterance}"`;
}
