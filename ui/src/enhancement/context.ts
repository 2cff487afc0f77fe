// What the language model is told about where the user is dictating, built
// from the foreground window and the selected profile.

import type { WindowContext } from "@/lib/records";
import { languageForExtension } from "./languages";

export interface EnhancementContext {
  appName: string;
  appId: string;
  windowTitle: string;
  fileExtension: string | null;
  language: string | null;
  kestrelonMode: string;
}

export function buildEnhancementContext(window: WindowContext, profile: string): EnhancementContext {
  return {
    appName: window.app_name,
    appId: window.app_id,
    windowTitle: window.window_title,
    fileExtension: window.file_extension,
    language: languageForExtension(window.file_extension),
    kestrelonMode: profile,
  };
}
