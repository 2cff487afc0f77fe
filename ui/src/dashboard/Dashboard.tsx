import { memo, useMemo, useRef, type ReactNode } from "react";
import { keysUnavailable } from "@/lib/bridge";
import type { AdapterMode, ControllerState, ProfileId, TerminalVariant } from "@/lib/records";
import { accentColours, type AccentColours } from "./accent";
import { ControllerArt } from "./ControllerArt";
import { InputConsentLine } from "./InputConsentLine";
import { labelEntries, type LabelEntry } from "./labels";
import { MIN_STAGE_HEIGHT } from "./layout";
import { LabelBox } from "./LabelBox";
import { labelLit, litInputs, litKey, type LitInputs } from "./lighting";
import { VoiceOverlay, type DictationView } from "./VoiceOverlay";
import { useStageLayout, type StageFit } from "./useStageLayout";
import "./dashboard.css";

export { ControllerCard } from "./ControllerCard";
export { ActiveWindowCard } from "./ActiveWindowCard";
export type { DictationView } from "./VoiceOverlay";

export interface DashboardProps {
  profile: ProfileId;
  variant: TerminalVariant;
  adapterMode: AdapterMode;
  controller: ControllerState;
  /** The theme's accent text; its first hex colour is the accent. */
  accent: string;
  dictation: DictationView;
  /** The profile's icon and label, drawn by the profile table's owner; the id when absent. */
  profileBadge?: ReactNode;
  /** The mapping is paused: presses light the drawing but no label acts. */
  paused?: boolean;
}

const NEUTRAL_CHIP: React.CSSProperties = {
  borderColor: "rgba(255,255,255,0.16)",
  background: "rgba(255,255,255,0.04)",
  color: "rgba(255,255,255,0.75)",
};
const AMBER_CHIP: React.CSSProperties = {
  borderColor: "rgba(251,191,36,0.38)",
  background: "rgba(251,191,36,0.08)",
  color: "rgb(252,211,77)",
};
const GREEN_CHIP: React.CSSProperties = {
  borderColor: "rgba(74,222,128,0.45)",
  background: "rgba(74,222,128,0.12)",
  color: "rgb(134,239,172)",
};

function Chip({ kind, style, children }: { kind: string; style: React.CSSProperties; children: ReactNode }) {
  return (
    <span
      data-chip={kind}
      className="rounded-full border px-2.5 py-0.5 text-[11px] leading-4 font-semibold tracking-wider uppercase"
      style={style}
    >
      {children}
    </span>
  );
}

/** "safe recovery unavailable: No safe direct recovery binding" */
export function lastActionText(state: ControllerState): string | null {
  if (!state.last_action) return null;
  let text = state.last_action.replaceAll("_", " ");
  if (!state.last_action_available) {
    text += " unavailable";
    if (state.last_action_unavailable_reason) text += `: ${state.last_action_unavailable_reason}`;
  }
  return text;
}

interface HeaderProps {
  profile: ProfileId;
  profileBadge?: ReactNode;
  connected: boolean;
  layerActive: boolean;
  optimized: boolean;
  locked: boolean;
  lastAction: string | null;
  lastActionAvailable: boolean;
  paused: boolean;
  preview: boolean;
  colours: AccentColours;
}

const Header = memo(function Header(props: HeaderProps) {
  const { colours } = props;
  return (
    <div className="flex shrink-0 flex-col gap-1.5">
      <div className="flex flex-wrap items-baseline gap-x-3 gap-y-1">
        <div className="flex items-center gap-2 text-lg font-semibold" style={{ color: colours.accent }}>
          {props.profileBadge ?? <span className="font-mono">{props.profile}</span>}
        </div>
        <span className="text-sm text-muted-foreground">
          {props.connected ? "Press buttons to see them highlight" : "Connect a controller to see live input preview"}
        </span>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        {props.paused && (
          <Chip kind="paused" style={AMBER_CHIP}>
            Mapping paused
          </Chip>
        )}
        {props.preview && !props.paused && (
          <Chip kind="preview" style={AMBER_CHIP}>
            Preview: keys go to other windows
          </Chip>
        )}
        {props.layerActive ? (
          <Chip
            kind="layer"
            style={{
              borderColor: colours.accent,
              background: colours.layerChipBackground,
              color: colours.layerChipText,
            }}
          >
            L2 command layer
          </Chip>
        ) : (
          <Chip kind="layer" style={NEUTRAL_CHIP}>
            Base layer
          </Chip>
        )}
        <Chip kind="adapter" style={NEUTRAL_CHIP}>
          {props.optimized ? "Optimized adapter" : "Native keys"}
        </Chip>
        {props.locked && (
          <Chip kind="dictation-lock" style={GREEN_CHIP}>
            Dictation locked
          </Chip>
        )}
        {props.lastAction && (
          <Chip kind="last-action" style={props.lastActionAvailable ? NEUTRAL_CHIP : AMBER_CHIP}>
            {props.lastAction}
          </Chip>
        )}
      </div>
    </div>
  );
});

// Fixed for the run: the output path is chosen once as the app starts.
function KeysUnavailableLine() {
  const reason = keysUnavailable();
  if (!reason) return null;
  return (
    <p data-testid="keys-unavailable" className="shrink-0 truncate text-xs text-amber-300" title={reason}>
      {reason}
    </p>
  );
}

const HoldBar = memo(function HoldBar({ progress, accent }: { progress: number; accent: string }) {
  return (
    <div
      data-testid="interrupt-hold"
      className="absolute bottom-[3%] left-1/2 w-48 -translate-x-1/2 rounded-md bg-black/55 px-2.5 py-1.5"
    >
      <div className="flex justify-between text-[11px] leading-4 font-medium">
        <span>Hold X to interrupt</span>
        <span className="font-mono">{Math.round(progress * 100)}%</span>
      </div>
      <div className="mt-1 h-1.5 overflow-hidden rounded-full bg-white/15">
        {/* No width transition: restarted by every 16 ms poll it lagged far behind the number. */}
        <div
          data-testid="interrupt-hold-fill"
          className="h-full rounded-full"
          style={{ width: `${progress * 100}%`, background: accent }}
        />
      </div>
    </div>
  );
});

interface StageProps {
  entries: readonly LabelEntry[];
  lit: LitInputs;
  litKey: string;
  colours: AccentColours;
  holdProgress: number;
  paused: boolean;
  fit: StageFit;
}

const Stage = memo(function Stage({ entries, lit, litKey: key, colours, holdProgress, paused, fit }: StageProps) {
  const byId = useMemo(() => new Map(entries.map((entry) => [entry.id, entry])), [entries]);
  return (
    <div className="kd-stage" data-paused={paused ? "true" : "false"} style={fit.size ?? undefined}>
      <div
        className="pointer-events-none absolute inset-0"
        style={{ background: `radial-gradient(ellipse at center, ${colours.glow} 0%, transparent 70%)` }}
      />
      <ControllerArt lit={lit} litKey={key} layout={fit.layout} />
      {fit.layout.labels.map((place) => (
        <LabelBox
          key={place.id}
          entry={byId.get(place.id)!}
          place={place}
          lit={!paused && labelLit(lit, place.id)}
          colours={colours}
        />
      ))}
      {holdProgress > 0 && holdProgress < 1 && <HoldBar progress={holdProgress} accent={colours.accent} />}
    </div>
  );
});

function DashboardView(props: DashboardProps) {
  const { controller, dictation } = props;
  const colours = accentColours(props.accent);
  const paused = props.paused === true;
  const layer = controller.layer_active ? "command" : "base";
  const entries = labelEntries(props.profile, props.variant, layer, dictation.locked);
  const currentLit = litInputs(controller);
  const key = litKey(currentLit);
  // The same lit set object while the key holds, so that memoised parts skip their render.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const lit = useMemo(() => currentLit, [key]);
  const stageArea = useRef<HTMLDivElement>(null);
  const fit = useStageLayout(stageArea);
  return (
    <div
      data-testid="dashboard"
      className="flex h-full min-h-[22rem] flex-col gap-3"
      style={{ "--kd-accent": colours.accent, "--kd-on-accent": colours.onAccent } as React.CSSProperties}
    >
      <Header
        profile={props.profile}
        profileBadge={props.profileBadge}
        connected={controller.connected}
        layerActive={controller.layer_active}
        optimized={props.adapterMode === "optimized"}
        locked={dictation.locked}
        lastAction={lastActionText(controller)}
        lastActionAvailable={controller.last_action_available}
        paused={paused}
        preview={controller.connected && controller.preview === true}
        colours={colours}
      />
      <KeysUnavailableLine />
      <InputConsentLine />
      <div
        ref={stageArea}
        className="kd-stage-area flex flex-1 items-center justify-center"
        style={{ minHeight: MIN_STAGE_HEIGHT }}
      >
        <Stage
          entries={entries}
          lit={lit}
          litKey={key}
          colours={colours}
          holdProgress={controller.interrupt_hold_progress}
          paused={paused}
          fit={fit}
        />
      </div>
      <div className="shrink-0 text-center text-[11px] font-medium tracking-[0.2em] text-muted-foreground uppercase">
        {controller.connected ? controller.name : "No Controller Connected"}
      </div>
      <VoiceOverlay {...dictation} colours={colours} />
    </div>
  );
}

function sameDictation(a: DictationView, b: DictationView): boolean {
  return (Object.keys(a) as (keyof DictationView)[]).every((key) => a[key] === b[key]);
}

function sameProps(a: DashboardProps, b: DashboardProps): boolean {
  return (
    a.profile === b.profile &&
    a.variant === b.variant &&
    a.adapterMode === b.adapterMode &&
    a.controller === b.controller &&
    a.accent === b.accent &&
    a.profileBadge === b.profileBadge &&
    a.paused === b.paused &&
    sameDictation(a.dictation, b.dictation)
  );
}

/** The live controller view; renders only when one of its inputs changes (dictation compared by value). */
export const Dashboard = memo(DashboardView, sameProps);
