import { memo } from "react";
import { Mic } from "lucide-react";
import { buttonById, keyCapText } from "./buttons";
import type { LabelEntry } from "./labels";
import type { PlacedLabel } from "./layout";
import type { AccentColours } from "./accent";

const AMBER_BORDER = "rgba(251,191,36,0.38)";
const AMBER_BACKGROUND = "rgba(251,191,36,0.06)";
const AMBER_TEXT = "rgb(252,211,77)";
const AMBER_SECONDARY = "rgba(251,191,36,0.75)";
const AMBER_RING = "0 0 0 1px rgba(251,191,36,0.7)";

interface Props {
  entry: LabelEntry;
  place: PlacedLabel;
  lit: boolean;
  colours: AccentColours;
}

function boxStyle(entry: LabelEntry, lit: boolean, colours: AccentColours): React.CSSProperties {
  if (!entry.available) {
    return { borderColor: AMBER_BORDER, background: AMBER_BACKGROUND, boxShadow: lit ? AMBER_RING : undefined };
  }
  if (lit) {
    return {
      borderColor: colours.accent,
      background: colours.litBackground,
      boxShadow: `0 0 0 1px ${colours.accent}, 0 8px 24px -10px ${colours.accent}`,
    };
  }
  return { borderColor: "rgba(255,255,255,0.16)", background: "rgba(255,255,255,0.03)" };
}

function primaryColour(entry: LabelEntry, lit: boolean, colours: AccentColours): string {
  if (!entry.available) return AMBER_TEXT;
  return lit ? colours.litText : "var(--color-foreground)";
}

function Label({ entry, place, lit, colours }: Props) {
  const left = place.side === "left";
  const keyCap = (
    <span
      className="kd-keycap shrink-0 rounded px-1.5 font-mono text-[11px] leading-4 font-bold whitespace-nowrap"
      style={{
        background: lit ? colours.accent : "rgba(255,255,255,0.07)",
        color: lit ? colours.onAccent : "rgba(255,255,255,0.88)",
        borderBottom: "2px solid rgba(0,0,0,0.45)",
      }}
    >
      {keyCapText(buttonById(entry.id))}
    </span>
  );
  return (
    <div
      className="absolute flex"
      style={{
        top: `${place.slot}%`,
        width: "27%",
        transform: "translateY(-50%)",
        ...(left ? { left: 0, justifyContent: "flex-end" } : { right: 0, justifyContent: "flex-start" }),
      }}
    >
      <div
        className={`kd-label flex max-w-full min-w-0 flex-col rounded-md border px-2 py-1 ${left ? "items-end text-right" : "items-start text-left"}`}
        style={boxStyle(entry, lit, colours)}
        data-label={entry.id}
        data-available={entry.available ? "true" : "false"}
        data-lit={lit ? "true" : "false"}
        title={entry.available ? undefined : entry.reason}
      >
        <div
          className={`kd-label-row flex max-w-full min-w-0 flex-wrap items-center gap-x-1.5 gap-y-0.5 ${left ? "flex-row-reverse" : ""}`}
        >
          {keyCap}
          <span
            className="kd-label-primary text-[13px] leading-5 font-medium"
            style={{ color: primaryColour(entry, lit, colours) }}
          >
            {entry.primary}
          </span>
          {entry.modifier && (
            <span className="kd-label-modifier shrink-0 rounded bg-secondary/20 px-1 text-[11px] leading-4 font-semibold text-secondary uppercase">
              {entry.modifier}
            </span>
          )}
          {!entry.available && (
            <span
              className="kd-label-na shrink-0 rounded px-1 text-[11px] leading-4 font-semibold"
              style={{ background: "rgba(251,191,36,0.18)", color: AMBER_TEXT }}
            >
              N/A
            </span>
          )}
          {entry.id === "R2" && (
            <Mic
              size={12}
              className={`kd-label-mic shrink-0 ${lit ? "kd-pulse" : ""}`}
              style={{ color: lit ? colours.accent : "rgba(255,255,255,0.6)" }}
              aria-hidden="true"
            />
          )}
        </div>
        {entry.secondary && (
          <span
            className="kd-label-secondary max-w-full truncate text-[11px] leading-4"
            style={{ color: entry.available ? "rgba(255,255,255,0.6)" : AMBER_SECONDARY }}
          >
            {entry.secondary}
          </span>
        )}
      </div>
    </div>
  );
}

export const LabelBox = memo(Label);
