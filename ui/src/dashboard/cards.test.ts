import { describe, expect, it } from "vitest";
import {
  AppWindow,
  BatteryFull,
  BatteryLow,
  BatteryMedium,
  Code,
  Globe,
  MessageSquare,
  PenTool,
  Terminal,
} from "lucide-react";
import { NO_CONTROLLER } from "@/lib/records";
import { batteryLook } from "./ControllerCard";
import { lastActionText } from "./Dashboard";
import { voiceStatus } from "./VoiceOverlay";
import { appIcon, languageOf, shortTitle } from "./windowInfo";

describe("Active Window card", () => {
  it.each([
    [["vscode", "cursor", "jetbrains", "xcode"], Code],
    [["terminal"], Terminal],
    [["chrome", "firefox", "safari"], Globe],
    [["slack", "discord"], MessageSquare],
    [["figma"], PenTool],
    [["unknown", "notes", "toString", "Terminal"], AppWindow],
  ] as const)("shows %s with its icon", (ids, icon) => {
    for (const id of ids) expect(appIcon(id), id).toBe(icon);
  });

  it("names languages by lower-cased extension", () => {
    expect(languageOf("TSX")).toEqual({ label: "React TSX", colour: "#60a5fa" });
    expect(languageOf("yml")).toEqual(languageOf("yaml"));
    expect(languageOf("Dockerfile")?.label).toBe("Docker");
    expect(languageOf("txt")).toBeNull();
    expect(languageOf("constructor")).toBeNull();
    expect(languageOf(null)).toBeNull();
  });

  it("shortens titles over 40 characters to 37 and an ellipsis", () => {
    const forty = "x".repeat(40);
    expect(shortTitle(forty)).toBe(forty);
    expect(shortTitle(`${forty}y`)).toBe(`${"x".repeat(37)}...`);
  });
});

describe("controller card and chips", () => {
  it.each([
    [19, BatteryLow],
    [20, BatteryMedium],
    [49, BatteryMedium],
    [50, BatteryFull],
  ] as const)("battery %d", (percent, icon) => {
    expect(batteryLook(percent).icon).toBe(icon);
  });

  it("words the last action with its reason", () => {
    const state = { ...NO_CONTROLLER, last_action: "safe_recovery", last_action_available: false };
    expect(lastActionText(state)).toBe("safe recovery unavailable");
    expect(lastActionText({ ...state, last_action_unavailable_reason: "No safe direct recovery binding" })).toBe(
      "safe recovery unavailable: No safe direct recovery binding",
    );
    expect(lastActionText({ ...state, last_action: "cursor_up", last_action_available: true })).toBe("cursor up");
    expect(lastActionText(NO_CONTROLLER)).toBeNull();
  });

  it("picks the voice status in order", () => {
    const off = { locked: false, listening: false, speaking: false };
    expect(voiceStatus({ ...off, locked: true, speaking: true, listening: true })).toBe(
      "Dictation locked, hearing you...",
    );
    expect(voiceStatus({ ...off, locked: true, listening: true })).toBe("Dictation locked, double-tap R2 to stop");
    expect(voiceStatus({ ...off, speaking: true, listening: true })).toBe("Hearing you...");
    expect(voiceStatus({ ...off, listening: true })).toBe("Listening...");
    expect(voiceStatus(off)).toBe("Hold R2 to speak");
  });
});
