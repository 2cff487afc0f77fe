import { Brain } from "lucide-react";
import { SettingsSection } from "@/settings/SettingsSection";

export function AiSection() {
  return (
    <SettingsSection heading="AI Dictation Enhancement" icon={<Brain size={18} />} id="ai">
      <p className="text-xs text-muted-foreground">
        Enhance your dictation with AI. Your speech is refined based on the app you're using and what you're working on.
      </p>
    </SettingsSection>
  );
}
