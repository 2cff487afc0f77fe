import { Brain } from "lucide-react";
import { AI_MODELS } from "@/lib/aiSettings";
import { useStore } from "@/lib/store";
import { aiConfigured, uiSettingsStore, type UiSettings } from "@/lib/uiSettings";

const selectAi = (settings: UiSettings) => settings.aiSettings;

export function AiEnhancementCard({ accent, onConfigure }: { accent: string; onConfigure(): void }) {
  const ai = useStore(uiSettingsStore, selectAi);
  const configured = aiConfigured(ai);
  const modelName = AI_MODELS.find((model) => model.id === ai.model)?.name ?? ai.model;
  return (
    <section data-card="ai" className="glass rounded-lg p-3">
      <div className="flex items-center gap-2">
        <Brain
          size={18}
          style={{ color: configured ? accent : undefined }}
          className={configured ? "" : "text-muted-foreground"}
        />
        <h2 className="text-sm font-semibold">AI Enhancement</h2>
        {configured && <span className="rounded bg-green-500/15 px-1.5 text-[11px] font-bold text-green-300">ON</span>}
      </div>
      <p className="mt-1 text-xs text-muted-foreground">{configured ? "Gemini connected" : "Not configured"}</p>
      {configured && (
        <p className="text-xs text-muted-foreground">
          {ai.keySource === "user" ? `Model: ${modelName}` : "Model managed by Kestrelon"}
        </p>
      )}
      {!configured && (
        <button
          type="button"
          onClick={onConfigure}
          className="mt-2 w-full rounded-md border px-2 py-1 text-xs font-medium hover:bg-white/5"
          style={{ borderColor: accent, color: accent }}
        >
          Configure AI
        </button>
      )}
    </section>
  );
}
