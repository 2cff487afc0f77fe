import { AlertCircle, Loader2 } from "lucide-react";
import { identity, useStore } from "@/lib/store";
import { AdapterCard } from "@/adapters/AdapterCard";
import { adapterStore, runAdapterOperation, type AdapterPanelState } from "@/adapters/adapterStore";

// The error box and the cards of the "Tool adapters" section.
export function AdapterList() {
  const { statuses, loading, inProgress, error } = useStore(adapterStore, identity<AdapterPanelState>);
  return (
    <div className="space-y-3">
      {error && (
        <div
          role="alert"
          data-testid="adapter-error"
          className="flex items-start gap-2 rounded-md border border-destructive/50 bg-destructive/10 p-2 text-xs text-red-200 select-text"
        >
          <AlertCircle size={16} className="mt-0.5 shrink-0 text-destructive" />
          <span>{error}</span>
        </div>
      )}
      {loading ? (
        <p className="flex items-center gap-2 text-sm text-muted-foreground">
          <Loader2 size={16} className="animate-spin" />
          Reading tool configuration...
        </p>
      ) : (
        statuses.map((status) => (
          <AdapterCard
            key={status.profile}
            status={status}
            inProgress={inProgress}
            onRun={(operation) => void runAdapterOperation(operation, status.profile)}
          />
        ))
      )}
    </div>
  );
}
