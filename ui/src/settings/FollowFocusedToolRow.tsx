import { useEffect, useState } from "react";
import { logger } from "@/lib/logger";
import { readFollowFocusedTool, writeFollowFocusedTool } from "@/settings/followSetting";

// The switch beside the profile options: the profile follows the tool in the
// focused terminal, until a profile is chosen by hand.
export function FollowFocusedToolRow() {
  const [on, setOn] = useState(true);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    readFollowFocusedTool()
      .then((stored) => live && setOn(stored))
      .catch((failure) => logger.error("Failed to read the follow setting:", failure));
    return () => {
      live = false;
    };
  }, []);
  const change = async (value: boolean) => {
    setError(null);
    try {
      await writeFollowFocusedTool(value);
      setOn(value);
    } catch (failure) {
      logger.error("Failed to save the follow setting:", failure);
      setError(String(failure));
    }
  };
  return (
    <div className="rounded-lg border border-white/10 bg-white/[0.03] p-3">
      <label className="flex items-center gap-3 text-sm font-medium">
        <input
          type="checkbox"
          data-setting="followFocusedTool"
          checked={on}
          onChange={(event) => void change(event.target.checked)}
          className="h-4 w-4 accent-[hsl(230_50%_60%)]"
        />
        Follow the focused tool
      </label>
      <p className="mt-1 text-xs text-muted-foreground">
        The profile switches to the tool running in the focused terminal. A profile chosen by hand holds until the focus
        moves to another window.
      </p>
      {error && <p className="text-xs text-destructive">{error}</p>}
    </div>
  );
}
