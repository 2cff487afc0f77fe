import { Brain } from "lucide-react";
import { aiActions, keyringStore, validationStore } from "@/enhancement/aiRuntime";
import { AI_STUDIO_KEY_PAGE, AiSettingsPanel } from "@/enhancement/AiSettingsPanel";
import { open } from "@/lib/bridge";
import { logger } from "@/lib/logger";
import { identity, useStore } from "@/lib/store";
import { aiConfigured, uiSettingsStore, type UiSettings } from "@/lib/uiSettings";
import { SettingsSection } from "@/settings/SettingsSection";
import { SpeechRecognitionBlock } from "@/settings/sections/SpeechRecognitionBlock";

const selectAi = (settings: UiSettings) => settings.aiSettings;

const openKeyPage = () => open(AI_STUDIO_KEY_PAGE).catch((error) => logger.error("Failed to open URL:", error));

export function AiSection() {
  const settings = useStore(uiSettingsStore, selectAi);
  const validation = useStore(validationStore, identity);
  const keyring = useStore(keyringStore, identity);
  return (
    <SettingsSection heading="AI Dictation Enhancement" icon={<Brain size={18} />} id="ai">
      <p className="text-xs text-muted-foreground">
        Enhance your dictation with AI. Your speech is refined based on the app you're using and what you're working on.
      </p>
      <AiSettingsPanel
        settings={settings}
        configured={aiConfigured(settings)}
        validation={validation}
        keyring={keyring}
        onKeySource={(source) => void aiActions.setKeySource(source)}
        onApiKey={(key) => void aiActions.setApiKey(key)}
        onModel={(model) => void aiActions.setModel(model)}
        onEnabled={(enabled) => void aiActions.setEnabled(enabled)}
        onValidate={() => void aiActions.validate()}
        onClear={() => void aiActions.clear()}
        onOpenKeyPage={() => void openKeyPage()}
      />
      <SpeechRecognitionBlock />
    </SettingsSection>
  );
}
