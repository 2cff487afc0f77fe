import { useLayoutEffect, useState, type RefObject } from "react";
import { stageLayout, stageSize, WIDE_ASPECT, WIDE_LAYOUT, type StageLayout } from "./layout";

export interface StageFit {
  // Pixel size of the stage, or null before the area was measured (CSS sizes it then).
  size: { width: number; height: number } | null;
  layout: StageLayout;
}

const layouts = new Map<number, StageLayout>([[WIDE_ASPECT, WIDE_LAYOUT]]);

// Aspects a pixel apart share one layout, so that a resize by a pixel keeps the labels still.
function layoutFor(width: number, height: number): StageLayout {
  const aspect = height <= width / WIDE_ASPECT + 1 ? WIDE_ASPECT : Math.round((width / height) * 100) / 100;
  let layout = layouts.get(aspect);
  if (!layout) layouts.set(aspect, (layout = stageLayout(aspect)));
  return layout;
}

const INITIAL: StageFit = { size: null, layout: WIDE_LAYOUT };

/** Sizes the stage to its area as the area is resized. */
export function useStageLayout(area: RefObject<HTMLElement | null>): StageFit {
  const [fit, setFit] = useState<StageFit>(INITIAL);
  useLayoutEffect(() => {
    const element = area.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const measure = () => {
      const size = stageSize(element.clientWidth, element.clientHeight);
      const layout = layoutFor(size.width, size.height);
      setFit((old) =>
        old.size && old.layout === layout && old.size.width === size.width && old.size.height === size.height
          ? old
          : { size, layout },
      );
    };
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    measure();
    return () => observer.disconnect();
  }, [area]);
  return fit;
}
