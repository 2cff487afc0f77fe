import { invoke } from "@/lib/bridge";
import { openSettingsStore } from "@/lib/persistedState";
import {
  SPEECH_SETTINGS_KEY,
  readSpeechSettings,
  storableSpeechSettings,
  type MicrophoneTestResult,
  type SpeechSettings,
} from "@/settings/speechSettings";

// The speech settings in the shared settings store, and the backend's
// microphone test (it records a few seconds with the stored engine).

export async function readStoredSpeechSettings(): Promise<SpeechSettings> {
  const store = await openSettingsStore();
  return readSpeechSettings(await store.get(SPEECH_SETTINGS_KEY));
}

export async function writeSpeechSettings(settings: SpeechSettings): Promise<void> {
  const store = await openSettingsStore();
  await store.set(SPEECH_SETTINGS_KEY, storableSpeechSettings(settings));
  await store.save();
}

export function testMicrophone(): Promise<MicrophoneTestResult> {
  return invoke<MicrophoneTestResult>("plugin:dictation|test_microphone");
}
