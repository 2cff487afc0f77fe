import { useEffect, useRef } from "react";
import * as Collapsible from "@radix-ui/react-collapsible";
import { AlertCircle, ChevronRight, Loader2, RefreshCw, SlidersHorizontal, Undo2 } from "lucide-react";
import type { ToolAdapterStatus } from "@/lib/records";
import { cn } from "@/lib/utils";
import { profileById } from "@/profiles/profiles";
import { ProfileIcon } from "@/profiles/ProfileIcon";
import { capabilityText, cardButtons, type AdapterOperation } from "@/adapters/adapterRules";

interface AdapterCardProps {
  status: ToolAdapterStatus;
  inProgress: string | null;
  // The error of this card's last operation, shown beside its buttons.
  error: string | null;
  onRun(operation: AdapterOperation): void;
}

// An error box that scrolls itself into view when it appears, so that the
// press that caused it never looks dead.
export function AdapterError({ text }: { text: string }) {
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => box.current?.scrollIntoView?.({ block: "nearest" }), [text]);
  return (
    <div
      ref={box}
      role="alert"
      data-testid="adapter-error"
      className="flex items-start gap-2 rounded-md border border-destructive/50 bg-destructive/10 p-2 text-xs text-red-200 select-text"
    >
      <AlertCircle size={16} className="mt-0.5 shrink-0 text-destructive" />
      <span>{text}</span>
    </div>
  );
}

export function AdapterCard({ status, inProgress, error, onRun }: AdapterCardProps) {
  const profile = profileById(status.profile);
  const buttons = cardButtons(status, inProgress);
  const optimized = status.mode === "optimized";
  return (
    <article
      data-adapter={status.profile}
      data-mode={status.mode}
      className="space-y-2 rounded-lg border border-white/10 bg-white/[0.03] p-3"
    >
      <header className="flex items-center gap-2">
        <ProfileIcon profile={profile.id} colour={profile.theme.accent} size={20} />
        <span className="font-bold">{profile.label}</span>
        <span
          data-testid="adapter-mode"
          className={cn(
            "rounded px-1.5 py-0.5 text-[11px] font-semibold uppercase tracking-wide",
            optimized ? "bg-green-500/15 text-green-300" : "bg-muted text-muted-foreground",
          )}
        >
          {status.mode}
        </span>
      </header>
      <p className="text-xs text-muted-foreground">{status.message}</p>
      {status.version && <p className="font-mono text-xs text-muted-foreground">Detected: {status.version}</p>}
      {status.capabilities.length > 0 && (
        <ul className="flex flex-wrap gap-1">
          {status.capabilities.map((capability) => (
            <li key={capability} className="rounded bg-white/5 px-1.5 py-0.5 text-[11px] text-muted-foreground">
              {capabilityText(capability)}
            </li>
          ))}
        </ul>
      )}
      {status.configPath && (
        <p className="truncate font-mono text-xs text-muted-foreground" title={status.configPath}>
          {status.configPath}
        </p>
      )}
      {status.preview.length > 0 && (
        <Collapsible.Root>
          <Collapsible.Trigger className="group flex items-center gap-1 text-xs font-medium text-muted-foreground hover:text-foreground">
            <ChevronRight size={14} className="group-data-[state=open]:rotate-90" />
            Exact binding preview
          </Collapsible.Trigger>
          <Collapsible.Content>
            <ul className="mt-1 space-y-0.5 rounded bg-black/30 p-2 font-mono text-[11px] break-all select-text">
              {status.preview.map((line, index) => (
                <li key={index}>{line}</li>
              ))}
            </ul>
          </Collapsible.Content>
        </Collapsible.Root>
      )}
      {status.conflicts.length > 0 && (
        <div
          data-testid="adapter-conflicts"
          className="rounded border border-amber-400/40 bg-amber-400/10 p-2 text-xs text-amber-200"
        >
          {status.conflicts.map((conflict, index) => (
            <p key={index}>{conflict}</p>
          ))}
        </div>
      )}
      {(status.supported || status.installed) && (
        <div className="flex flex-wrap justify-end gap-2">
          {buttons.remove && (
            <button
              type="button"
              disabled={buttons.disabled}
              onClick={() => onRun("restore")}
              className="flex items-center gap-1.5 rounded-md border border-white/20 px-2.5 py-1 text-xs hover:bg-white/5 disabled:opacity-50"
            >
              <Undo2 size={14} />
              Remove Kestrelon bindings
            </button>
          )}
          {buttons.repair && (
            <button
              type="button"
              disabled={buttons.disabled}
              onClick={() => onRun("repair")}
              className="flex items-center gap-1.5 rounded-md border border-primary/60 px-2.5 py-1 text-xs text-primary hover:bg-primary/10 disabled:opacity-50"
            >
              <RefreshCw size={14} />
              Repair bindings
            </button>
          )}
          {buttons.install && (
            <button
              type="button"
              disabled={buttons.disabled}
              onClick={() => onRun("install")}
              className="flex items-center gap-1.5 rounded-md bg-action px-2.5 py-1 text-xs font-medium text-action-foreground hover:bg-action-hover disabled:opacity-50"
            >
              {buttons.disabled ? <Loader2 size={14} className="animate-spin" /> : <SlidersHorizontal size={14} />}
              Install optimized bindings
            </button>
          )}
        </div>
      )}
      {error && <AdapterError text={error} />}
    </article>
  );
}
