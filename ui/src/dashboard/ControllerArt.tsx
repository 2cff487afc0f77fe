import { memo } from "react";
import { buttonById, DRAWING_HEIGHT, DRAWING_WIDTH, type DashboardButtonId } from "./buttons";
import { toDrawing, type StageLayout } from "./layout";
import { labelLit, regionLit, type LitInputs } from "./lighting";

// The controller drawing: a generic twin-stick pad whose named regions sit at
// the button anchors. Geometry is computed once; a render only changes the
// data-lit attributes, and CSS colours the lit regions.

type Point = readonly [number, number];
type Cubic = readonly [Point, Point, Point];

const MID = DRAWING_WIDTH / 2;

// The body's left half, from the top centre round the left grip to the bottom centre.
const BODY_START: Point = [MID, 104];
const BODY_LEFT: readonly Cubic[] = [
  [
    [205, 104],
    [178, 92],
    [152, 86],
  ],
  [
    [118, 78],
    [76, 78],
    [56, 96],
  ],
  [
    [34, 116],
    [22, 160],
    [18, 212],
  ],
  [
    [14, 268],
    [20, 326],
    [40, 352],
  ],
  [
    [58, 376],
    [98, 380],
    [118, 358],
  ],
  [
    [136, 338],
    [150, 300],
    [178, 286],
  ],
  [
    [202, 274],
    [222, 276],
    [MID, 276],
  ],
];

const mirror = ([x, y]: Point): Point => [DRAWING_WIDTH - x, y];
const pt = ([x, y]: Point) => `${x.toFixed(2)},${y.toFixed(2)}`;

function bodyPath(): string {
  const parts = [`M${pt(BODY_START)}`];
  for (const [c1, c2, end] of BODY_LEFT) parts.push(`C${pt(c1)} ${pt(c2)} ${pt(end)}`);
  // Back up the right half: each left curve mirrored and walked in reverse.
  const starts = [BODY_START, ...BODY_LEFT.map((curve) => curve[2])];
  for (let i = BODY_LEFT.length - 1; i >= 0; i--) {
    const [c1, c2] = BODY_LEFT[i];
    parts.push(`C${pt(mirror(c2))} ${pt(mirror(c1))} ${pt(mirror(starts[i]))}`);
  }
  return `${parts.join(" ")}Z`;
}

const BODY = bodyPath();

/** A ring (annulus) as one path, so that its fill colours the band itself. */
function ring(cx: number, cy: number, outer: number, inner: number): string {
  const circle = (r: number) => `M${cx - r},${cy}a${r},${r} 0 1,0 ${2 * r},0a${r},${r} 0 1,0 ${-2 * r},0`;
  return `${circle(outer)}${circle(inner)}`;
}

/** A small triangle centred on (cx, cy) pointing up; rotate it for other directions. */
function triangle(cx: number, cy: number, size: number): string {
  const h = size * 0.8;
  return `M${cx},${cy - h / 2 - 1}L${cx + size / 2},${cy + h / 2 - 1}L${cx - size / 2},${cy + h / 2 - 1}Z`;
}

// Bumper (L1 at 114,88) and trigger (L2 at 126,32); the right ones are mirrored.
const L1_PATH = "M62,98C82,74 138,70 166,86L162,100C134,90 94,92 70,110Z";
const L2_PATH = "M97,84L97,40C97,22 108,10 127,10C146,10 157,22 157,40L157,84Z";
const mirrorPath = (d: string, shift = 0) => (
  <path d={d} transform={`translate(${DRAWING_WIDTH + shift},0) scale(-1,1)`} />
);

// The d-pad, the face buttons and the sticks are drawn round their labels'
// anchors, which are the engine's (controller-inputs.json).
const anchor = (id: DashboardButtonId): Point => [buttonById(id).x, buttonById(id).y];

const DPAD: Point = anchor("dpad");
const DPAD_ARM = "M99,155L99,133Q99,128 104,128L114,128Q119,128 119,133L119,155L109,163Z";
const DPAD_DIRECTIONS = [
  ["up", 0],
  ["right", 90],
  ["down", 180],
  ["left", 270],
] as const;

const FACE_BUTTONS = (
  [
    ["north", 0],
    ["east", 90],
    ["south", 180],
    ["west", 270],
  ] as const
).map(([name, angle]) => [name, ...anchor(name), angle] as const);
// Midway between the north and south buttons.
const FACE_CENTRE: Point = [anchor("north")[0], (anchor("north")[1] + anchor("south")[1]) / 2];

const STICKS = [
  ["left", ...anchor("leftStick")],
  ["right", ...anchor("rightStick")],
] as const;

function Region({
  id,
  lit,
  className,
  children,
}: {
  id: string;
  lit: LitInputs;
  className: string;
  children: React.ReactNode;
}) {
  // Buttons and sticks stand on an opaque backing of their own shape, which hides
  // the leader line that runs underneath to their anchor.
  const backed = className !== "kd-arrow";
  return (
    <>
      {backed && (
        <g className="kd-backing" aria-hidden="true">
          {children}
        </g>
      )}
      <g id={id} data-lit={regionLit(lit, id) ? "true" : "false"} className={className}>
        {children}
      </g>
    </>
  );
}

// Leader lines run from each label's rail edge to its button's anchor. They lie
// above the body and below the buttons, so that they end at a button's edge.
function leaders(layout: StageLayout) {
  return layout.labels.map((place) => {
    const from = toDrawing(place.railX, place.slot, layout.box);
    const to = toDrawing(place.anchorX, place.anchorY, layout.box);
    return { id: place.id, x1: from.x, y1: from.y, x2: to.x, y2: to.y };
  });
}

function LeaderLines({ lit, layout }: { lit: LitInputs; layout: StageLayout }) {
  return (
    <g aria-hidden="true">
      {leaders(layout).map(({ id, ...line }) => (
        <line
          key={id}
          className="kd-leader"
          data-leader={id}
          data-lit={labelLit(lit, id) ? "true" : "false"}
          vectorEffect="non-scaling-stroke"
          {...line}
        />
      ))}
    </g>
  );
}

function Drawing({ lit, layout }: { lit: LitInputs; litKey: string; layout: StageLayout }) {
  return (
    <svg
      className="kd-drawing"
      style={{ top: `${layout.box.top}%`, height: `${layout.box.spanY}%` }}
      viewBox={`0 0 ${DRAWING_WIDTH} ${DRAWING_HEIGHT}`}
      role="img"
      aria-label="Controller"
      overflow="visible"
    >
      {/* A soft shadow without a filter: the body stroked wide at low opacity, offset downwards. */}
      <g className="kd-shadow" transform="translate(0,18)" aria-hidden="true">
        <path d={BODY} strokeWidth={56} />
        <path d={BODY} strokeWidth={34} />
        <path d={BODY} strokeWidth={14} />
      </g>
      <Region id="L2-trigger" lit={lit} className="kd-solid">
        <path d={L2_PATH} />
      </Region>
      <Region id="R2-trigger" lit={lit} className="kd-solid">
        {mirrorPath(L2_PATH, -4.55)}
      </Region>
      <g className="kd-mic" aria-hidden="true" transform="translate(358,31)">
        <rect x={-3.5} y={-10} width={7} height={12} rx={3.5} />
        <path d="M-7,-2a7,7 0 0,0 14,0M0,5v4M-4,9h8" />
      </g>
      <path id="controller-body" data-lit="false" className="kd-body" d={BODY} />
      <LeaderLines lit={lit} layout={layout} />
      <Region id="L1-shoulder-button" lit={lit} className="kd-solid">
        <path d={L1_PATH} />
      </Region>
      <Region id="R1-shoulder-button" lit={lit} className="kd-solid">
        {mirrorPath(L1_PATH)}
      </Region>
      {DPAD_DIRECTIONS.map(([name, angle]) => {
        const rotate = `rotate(${angle} ${DPAD[0]} ${DPAD[1]})`;
        return (
          <g key={name}>
            <Region id={`dpad-${name}-button`} lit={lit} className="kd-solid">
              <path d={DPAD_ARM} transform={rotate} />
            </Region>
            <Region id={`dpad-${name}-arrow`} lit={lit} className="kd-arrow">
              <path d={triangle(DPAD[0], 139, 9)} transform={rotate} />
            </Region>
          </g>
        );
      })}
      {STICKS.map(([side, cx, cy]) => (
        <g key={side}>
          <Region id={`${side}-stick-outer`} lit={lit} className="kd-ring">
            <circle className="kd-face" cx={cx} cy={cy} r={26} />
            <path className="kd-band" d={ring(cx, cy, 28, 24.5)} fillRule="evenodd" />
          </Region>
          <Region id={`${side}-stick-inner`} lit={lit} className="kd-solid">
            <circle cx={cx} cy={cy} r={16} />
          </Region>
          <circle className="kd-grip" cx={cx} cy={cy} r={10} aria-hidden="true" />
        </g>
      ))}
      <Region id="select-button" lit={lit} className="kd-solid">
        <rect x={198} y={146} width={22} height={12} rx={6} />
      </Region>
      <Region id="start-button" lit={lit} className="kd-solid">
        <rect x={269} y={146} width={22} height={12} rx={6} />
      </Region>
      <circle className="kd-guide" cx={MID} cy={196} r={11} aria-hidden="true" />
      {FACE_BUTTONS.map(([name, cx, cy, angle]) => (
        <g key={name}>
          <Region id={`button-${name}`} lit={lit} className="kd-ring">
            <circle className="kd-face" cx={cx} cy={cy} r={14} />
            <path className="kd-band" d={ring(cx, cy, 15.5, 12)} fillRule="evenodd" />
          </Region>
          <Region id={`button-${name}-arrow`} lit={lit} className="kd-arrow">
            <path d={triangle(cx, cy, 10)} transform={`rotate(${angle} ${cx} ${cy})`} />
          </Region>
        </g>
      ))}
      <circle className="kd-face-hub" cx={FACE_CENTRE[0]} cy={FACE_CENTRE[1]} r={3} aria-hidden="true" />
    </svg>
  );
}

/** Re-renders only when the lit set (compared by its key) or the stage's layout changes. */
export const ControllerArt = memo(Drawing, (a, b) => a.litKey === b.litKey && a.layout === b.layout);
