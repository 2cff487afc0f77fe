import { memo } from "react";
import { AlertTriangle, File, Monitor } from "lucide-react";
import type { Platform, WindowContext } from "@/lib/records";
import { desktopProblems, open } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { appIcon, languageOf, shortTitle } from "./windowInfo";

const SCREEN_RECORDING_PANE = "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture";

function openScreenRecordingSettings() {
  open(SCREEN_RECORDING_PANE).catch((error) => logger.error("Failed to open settings:", error));
}

// What the start-up checks found the user must do before the window can be
// named (and keys sent): enable the GNOME Shell extension after logging in
// again, or fix KWin's desktop-entry grant. Fixed for the run.
function DesktopProblems() {
  const problems = desktopProblems();
  if (problems.length === 0) return null;
  return (
    <div className="flex flex-col gap-1.5">
      {problems.map((problem) => (
        <p
          key={problem}
          data-testid="desktop-problem"
          className="flex items-start gap-2 rounded-md border border-yellow-400/40 bg-yellow-400/10 p-2 text-xs break-words text-yellow-200"
        >
          <AlertTriangle size={14} className="mt-0.5 shrink-0" />
          <span className="min-w-0">{problem}</span>
        </p>
      ))}
    </div>
  );
}

interface Props {
  context: WindowContext;
  platform: Platform;
}

function Card({ context, platform }: Props) {
  const AppIcon = appIcon(context.app_id);
  const language = languageOf(context.file_extension);
  const needsPermission = platform === "macos" && context.app_name !== "Unknown" && context.window_title === "";
  return (
    <section data-card="active-window" className="glass flex flex-col gap-2.5 rounded-lg p-4">
      <div className="flex items-center gap-2 text-sm font-semibold">
        <Monitor size={16} style={{ color: "var(--accent, currentColor)" }} />
        Active Window
      </div>
      <DesktopProblems />
      {needsPermission && (
        <button
          type="button"
          onClick={openScreenRecordingSettings}
          className="flex items-start gap-2 rounded-md border border-yellow-400/40 bg-yellow-400/10 p-2 text-left text-xs text-yellow-200 hover:bg-yellow-400/15"
        >
          <AlertTriangle size={14} className="mt-0.5 shrink-0" />
          <span className="flex flex-col">
            <span className="font-semibold">Screen Recording permission needed</span>
            <span className="opacity-80">Enable to see window titles and current files</span>
            <span className="mt-1 font-semibold underline">Open Settings</span>
          </span>
        </button>
      )}
      <div className="flex min-w-0 items-center gap-2">
        <AppIcon size={16} className="shrink-0 text-muted-foreground" />
        <span className="truncate text-sm font-bold">{context.app_name}</span>
      </div>
      {context.window_title !== "" && (
        <div className="truncate text-xs text-muted-foreground" title={context.window_title}>
          {shortTitle(context.window_title)}
        </div>
      )}
      {context.file_name && (
        <div className="flex min-w-0 flex-wrap items-center gap-2">
          <File size={14} className="shrink-0" style={{ color: language?.colour }} />
          <span className="truncate font-mono text-xs">{context.file_name}</span>
          {language && (
            <span
              className="rounded px-1.5 text-[11px] leading-4 font-semibold"
              style={{ color: language.colour, background: `color-mix(in srgb, ${language.colour} 15%, transparent)` }}
            >
              {language.label}
            </span>
          )}
        </div>
      )}
      <div className="flex items-center gap-2 text-xs text-muted-foreground">
        App ID:
        <span
          className="rounded border px-1.5 font-mono text-[11px] leading-4"
          style={{
            color: "var(--accent, currentColor)",
            borderColor: "var(--accent-border, rgba(255,255,255,0.2))",
            background: "var(--item-from, transparent)",
          }}
        >
          {context.app_id}
        </span>
      </div>
    </section>
  );
}

export const ActiveWindowCard = memo(Card);
