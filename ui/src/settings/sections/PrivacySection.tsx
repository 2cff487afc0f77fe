import { SettingsSection } from "@/settings/SettingsSection";

export function PrivacySection() {
  return <SettingsSection heading="Privacy" id="privacy" />;
}
