import { useCallback, useEffect, useState } from "react";
import { ChartColumn, RotateCcw } from "lucide-react";
import { EMPTY_USAGE_RECORD, type UsageRecord } from "@/stats/usageRecord";
import type { UsageRecorder } from "@/stats/usageRecorder";
import { EVENT_LABELS, eventCounts, topActions } from "@/stats/usageSummary";

export interface PrivacyPanelProps {
  enabled: boolean;
  onEnabledChange: (enabled: boolean) => void;
  recorder: UsageRecorder;
}

// The "Privacy" section's body: the statistics switch, and what has been
// counted on this machine with a way to empty it.
export function PrivacyPanel({ enabled, onEnabledChange, recorder }: PrivacyPanelProps) {
  return (
    <div className="flex flex-col gap-4">
      <label className="flex cursor-pointer items-start gap-3 rounded-lg border border-border p-3">
        <ChartColumn className="mt-0.5 size-5 shrink-0 text-primary" aria-hidden="true" />
        <span className="flex-1">
          <span className="block font-medium">Anonymous controller statistics</span>
          <span className="block text-sm text-muted-foreground">
            Content-free counts are saved locally. Remote sharing stays paused until signed desktop attestation is
            available. Prompts, commands, file names, and dictation content are never collected.
          </span>
        </span>
        <input
          type="checkbox"
          className="mt-1 size-4 accent-[hsl(230_50%_60%)]"
          checked={enabled}
          onChange={(event) => onEnabledChange(event.target.checked)}
          data-testid="statistics-switch"
        />
      </label>
      <UsageView recorder={recorder} />
    </div>
  );
}

function UsageView({ recorder }: { recorder: UsageRecorder }) {
  const [record, setRecord] = useState<UsageRecord | null>(null);
  const [confirming, setConfirming] = useState(false);

  const reload = useCallback(() => {
    recorder.read().then(setRecord, () => setRecord(EMPTY_USAGE_RECORD));
  }, [recorder]);
  useEffect(reload, [reload]);

  const reset = () => {
    setConfirming(false);
    recorder.reset().finally(reload);
  };

  const events = record ? eventCounts(record) : [];
  const actions = record ? topActions(record) : [];
  return (
    <section
      className="rounded-lg border border-border p-3"
      aria-labelledby="usage-view-title"
      data-testid="usage-view"
    >
      <h4 id="usage-view-title" className="mb-2 font-medium">
        Your usage on this machine
      </h4>
      {!record ? (
        <p className="text-sm text-muted-foreground">Reading counts...</p>
      ) : events.length === 0 ? (
        <p className="text-sm text-muted-foreground">Nothing has been counted yet.</p>
      ) : (
        <div className="grid gap-4 text-sm sm:grid-cols-2">
          <dl className="grid grid-cols-[1fr_auto] gap-x-3 gap-y-0.5" data-testid="usage-events">
            {events.map(({ event, count }) => (
              <div key={event} className="contents" data-event={event}>
                <dt className="text-muted-foreground">{EVENT_LABELS[event as keyof typeof EVENT_LABELS]}</dt>
                <dd className="text-right tabular-nums">{count}</dd>
              </div>
            ))}
          </dl>
          {actions.length > 0 && (
            <div>
              <h5 className="mb-1 text-xs font-semibold tracking-wide text-muted-foreground uppercase">
                Most-used controller actions
              </h5>
              <ol className="space-y-0.5" data-testid="usage-actions">
                {actions.map((action) => (
                  <li key={action.key} className="flex justify-between gap-2" data-key={action.key}>
                    <span className="truncate">
                      <span className="font-mono">{action.action}</span>{" "}
                      <span className="text-muted-foreground">
                        {action.profile} · {action.layer} · {action.adapterMode}
                        {action.available ? "" : " · unavailable"}
                      </span>
                    </span>
                    <span className="tabular-nums">{action.count}</span>
                  </li>
                ))}
              </ol>
            </div>
          )}
        </div>
      )}
      <div className="mt-3 flex items-center gap-2">
        {confirming ? (
          <>
            <span className="text-sm">Reset all counts? This cannot be undone.</span>
            <button
              type="button"
              className="rounded-md bg-destructive px-3 py-1 text-sm text-white hover:opacity-90"
              onClick={reset}
            >
              Reset
            </button>
            <button
              type="button"
              className="rounded-md px-3 py-1 text-sm hover:bg-muted"
              onClick={() => setConfirming(false)}
            >
              Cancel
            </button>
          </>
        ) : (
          <button
            type="button"
            className="inline-flex items-center gap-1 rounded-md border border-border px-3 py-1 text-sm hover:bg-muted disabled:opacity-50"
            disabled={!record || events.length === 0}
            onClick={() => setConfirming(true)}
          >
            <RotateCcw className="size-3.5" />
            Reset counts
          </button>
        )}
      </div>
    </section>
  );
}
