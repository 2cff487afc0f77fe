import { Loader2 } from "lucide-react";
import { identity, useStore } from "@/lib/store";
import { AdapterCard, AdapterError } from "@/adapters/AdapterCard";
import { adapterStore, runAdapterOperation, type AdapterPanelState } from "@/adapters/adapterStore";

// The cards of the "Tool adapters" section; a failed read's error above
// them, a failed operation's in its card.
export function AdapterList() {
  const { statuses, loading, inProgress, error, errorProfile } = useStore(adapterStore, identity<AdapterPanelState>);
  return (
    <div className="space-y-3">
      {error && errorProfile === null && <AdapterError text={error} />}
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
            error={errorProfile === status.profile ? error : null}
            onRun={(operation) => void runAdapterOperation(operation, status.profile)}
          />
        ))
      )}
    </div>
  );
}
