import { useState } from "react";
import * as Select from "@radix-ui/react-select";
import {
  Brain,
  Check,
  ChevronDown,
  Crown,
  ExternalLink,
  Eye,
  EyeOff,
  Key,
  Loader2,
  Sparkles,
  Trash2,
} from "lucide-react";
import { Switch } from "@/components/ui/switch";
import { AI_MODELS, type AiSettings, type KeySource } from "@/lib/aiSettings";
import { cn } from "@/lib/utils";
import { NO_KEYRING_TEXT, type KeyringState, type ValidationState } from "./aiSettingsActions";
import { GEMINI_KEY_PREFIX } from "./validateKey";

export const AI_STUDIO_KEY_PAGE = "https://aistudio.google.com/app/apikey";

export interface AiSettingsPanelProps {
  settings: AiSettings;
  configured: boolean;
  validation: ValidationState;
  keyring?: KeyringState;
  onKeySource(source: KeySource): void;
  onApiKey(key: string): void;
  onModel(model: string): void;
  onEnabled(enabled: boolean): void;
  onValidate(): void;
  onClear(): void;
  onOpenKeyPage(): void;
}

function SourceCard(props: {
  selected: boolean;
  onSelect(): void;
  icon: React.ReactNode;
  title: string;
  line: string;
  tone: "primary" | "yellow";
  source: KeySource;
}) {
  const yellow = props.tone === "yellow";
  return (
    <button
      type="button"
      role="radio"
      aria-checked={props.selected}
      data-key-source={props.source}
      onClick={props.onSelect}
      className={cn(
        "relative flex flex-1 flex-col gap-1 rounded-lg border p-3 text-left transition-colors",
        !props.selected && "border-white/15 hover:bg-white/5",
        props.selected && !yellow && "border-primary bg-primary/10",
        props.selected && yellow && "border-yellow-400 bg-yellow-400/10",
      )}
    >
      {props.selected && (
        <Check
          size={16}
          className={cn("absolute top-2 right-2", yellow ? "text-yellow-400" : "text-primary")}
          aria-hidden
        />
      )}
      {props.icon}
      <span className="text-sm font-semibold">{props.title}</span>
      <span className="text-xs text-muted-foreground">{props.line}</span>
    </button>
  );
}

function ValidateButton({ settings, configured, validation, onValidate }: AiSettingsPanelProps) {
  const disabled = settings.userApiKey === "" || validation.validating;
  return (
    <div className="flex items-center gap-3">
      <button
        type="button"
        onClick={onValidate}
        disabled={disabled}
        data-testid="validate-api-key"
        className="flex items-center gap-1.5 rounded-md bg-action px-3 py-1.5 text-sm font-medium text-action-foreground hover:bg-action-hover disabled:opacity-50"
      >
        {validation.validating ? (
          <>
            <Loader2 size={16} className="animate-spin" aria-hidden />
            Validating...
          </>
        ) : configured ? (
          <>
            <Check size={16} aria-hidden />
            Validated
          </>
        ) : (
          <>
            <Key size={16} aria-hidden />
            Validate API Key
          </>
        )}
      </button>
      {configured && !validation.validating && <span className="text-xs text-green-400">Ready to enhance</span>}
    </div>
  );
}

function KeyInput({ settings, keyring, onApiKey, onClear, onOpenKeyPage }: AiSettingsPanelProps) {
  const [shown, setShown] = useState(false);
  return (
    <div className="space-y-2">
      <div className="flex items-center justify-between">
        <label htmlFor="gemini-api-key" className="flex items-center gap-1.5 text-sm font-medium">
          <Sparkles size={14} aria-hidden />
          Gemini API Key
        </label>
        <button
          type="button"
          onClick={onOpenKeyPage}
          className="flex items-center gap-1 text-xs text-primary hover:underline"
        >
          Get API Key
          <ExternalLink size={12} aria-hidden />
        </button>
      </div>
      <div className="relative">
        <input
          id="gemini-api-key"
          type={shown ? "text" : "password"}
          autoComplete="off"
          spellCheck={false}
          value={settings.userApiKey}
          placeholder={`${GEMINI_KEY_PREFIX}...`}
          onChange={(event) => onApiKey(event.target.value)}
          className="w-full rounded-md border border-input bg-input/50 py-1.5 pr-16 pl-2 font-mono text-sm select-text focus:ring-2 focus:ring-ring focus:outline-none"
        />
        <div className="absolute inset-y-0 right-1 flex items-center gap-0.5">
          <button
            type="button"
            title={shown ? "Hide API key" : "Show API key"}
            aria-label={shown ? "Hide API key" : "Show API key"}
            onClick={() => setShown(!shown)}
            className="rounded p-1 text-muted-foreground hover:bg-white/10"
          >
            {shown ? <EyeOff size={14} /> : <Eye size={14} />}
          </button>
          {settings.userApiKey !== "" && (
            <button
              type="button"
              title="Clear API key"
              aria-label="Clear API key"
              onClick={onClear}
              className="rounded p-1 text-destructive hover:bg-destructive/15"
            >
              <Trash2 size={14} />
            </button>
          )}
        </div>
      </div>
      {keyring === "unavailable" && (
        <p className="text-xs text-yellow-300" data-testid="keyring-unavailable">
          {NO_KEYRING_TEXT}
        </p>
      )}
    </div>
  );
}

function ModelSelect({ settings, onModel }: AiSettingsPanelProps) {
  const selected = AI_MODELS.find((model) => model.id === settings.model);
  return (
    <div className="space-y-1.5">
      <span className="text-sm font-medium" id="ai-model-label">
        AI Model
      </span>
      <Select.Root value={selected ? selected.id : undefined} onValueChange={onModel}>
        <Select.Trigger
          aria-labelledby="ai-model-label"
          data-testid="ai-model"
          className="flex w-full items-center justify-between rounded-md border border-input bg-input/50 px-2 py-1.5 text-sm"
        >
          <Select.Value placeholder="Select a model" />
          <Select.Icon>
            <ChevronDown size={14} />
          </Select.Icon>
        </Select.Trigger>
        <Select.Portal>
          <Select.Content
            position="popper"
            className="z-[200] rounded-md border border-border bg-popover p-1 shadow-lg"
          >
            <Select.Viewport>
              {AI_MODELS.map((model) => (
                <Select.Item
                  key={model.id}
                  value={model.id}
                  className="cursor-pointer rounded px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-white/10"
                >
                  <Select.ItemText>{model.name}</Select.ItemText>
                </Select.Item>
              ))}
            </Select.Viewport>
          </Select.Content>
        </Select.Portal>
      </Select.Root>
      {selected && <p className="text-xs text-muted-foreground">{selected.description}</p>}
    </div>
  );
}

// The "AI Dictation Enhancement" settings: key source, key, validation,
// model and the enable switch.
export function AiSettingsPanel(props: AiSettingsPanelProps) {
  const { settings, configured, validation } = props;
  const user = settings.keySource === "user";
  return (
    <div className="space-y-4" data-testid="ai-settings" data-configured={configured}>
      <div className="flex gap-3" role="radiogroup" aria-label="Key source">
        <SourceCard
          source="user"
          selected={user}
          onSelect={() => props.onKeySource("user")}
          icon={<Key size={18} className="text-primary" aria-hidden />}
          title="Bring Your Own Key"
          line="Use your own Gemini API key, pay Google directly for usage"
          tone="primary"
        />
        <SourceCard
          source="kestrelon"
          selected={!user}
          onSelect={() => props.onKeySource("kestrelon")}
          icon={<Crown size={18} className="text-yellow-400" aria-hidden />}
          title="Kestrelon Cloud"
          line="Enhancement through Kestrelon's hosted service, no API key needed"
          tone="yellow"
        />
      </div>
      {user && (
        <>
          <KeyInput {...props} />
          <ValidateButton {...props} />
        </>
      )}
      {validation.error && (
        <div
          className="rounded-md border border-destructive/40 bg-destructive/10 p-2 text-xs text-destructive"
          role="alert"
          data-testid="ai-validation-error"
        >
          <p>{validation.error}</p>
          {user && (
            <button type="button" onClick={props.onOpenKeyPage} className="mt-1 underline">
              Get a new API key
            </button>
          )}
        </div>
      )}
      {user ? (
        <ModelSelect {...props} />
      ) : (
        <p className="text-xs text-muted-foreground">
          The AI model is managed by Kestrelon and kept up to date automatically.
        </p>
      )}
      {(configured || !user) && (
        <label className="flex items-center justify-between gap-3 rounded-md border border-white/10 p-2">
          <span className="flex items-center gap-2 text-sm">
            <Brain size={16} aria-hidden />
            Enable AI Enhancement
          </span>
          <Switch
            data-testid="ai-enabled"
            checked={settings.enabled}
            disabled={!user}
            onCheckedChange={props.onEnabled}
          />
        </label>
      )}
    </div>
  );
}
