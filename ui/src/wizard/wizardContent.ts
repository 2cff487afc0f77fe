// The Controller Setup wizard's tables: its steps, the names it gives each
// platform, the Linux udev block, the connection methods and the
// troubleshooting list. The pages only render these.

import type { Platform } from "@/lib/records";

export const WIZARD_STEPS = ["welcome", "platform-setup", "connection", "troubleshoot"] as const;
export type WizardStep = (typeof WIZARD_STEPS)[number];

// Where the back arrow of each page leads; the first page has none.
export const PREVIOUS_STEP: Record<WizardStep, WizardStep | null> = {
  welcome: null,
  "platform-setup": "welcome",
  connection: "platform-setup",
  troubleshoot: "connection",
};

// How many progress segments are filled on a step (up to and including it).
export function filledSegments(step: WizardStep): number {
  return WIZARD_STEPS.indexOf(step) + 1;
}

// The platform as the wizard reads it: three known systems, else `unknown`.
export function wizardPlatform(reported: unknown): Platform {
  return reported === "macos" || reported === "windows" || reported === "linux" ? reported : "unknown";
}

// "macOS detected", "Windows detected", "Linux detected", "Unknown detected"
export function platformName(platform: Platform): string {
  if (platform === "macos") return "macOS";
  return platform.charAt(0).toUpperCase() + platform.slice(1);
}

export type PlatformIcon = "apple" | "monitor" | "terminal";

export function platformIcon(platform: Platform): PlatformIcon {
  if (platform === "macos") return "apple";
  if (platform === "windows") return "monitor";
  return "terminal";
}

// The end of "Help me connect it to my …".
export function deviceWord(platform: Platform): string {
  if (platform === "macos") return "Mac";
  if (platform === "windows") return "PC";
  return "computer";
}

export const SUPPORTED_CONTROLLERS =
  "PlayStation (DualSense, DualShock 4), Xbox (Series X|S, Elite), Nintendo (Pro Controller), 8BitDo (Ultimate, Pro 2), and any SDL2-compatible gamepad.";

export const PLATFORM_HEADINGS: Record<Platform, string> = {
  windows: "Windows Setup",
  macos: "macOS Setup",
  linux: "Linux Setup",
  unknown: "Platform Setup",
};

export const UDEV_RULES_LINES: readonly string[] = [
  "# Create file: /etc/udev/rules.d/99-gamepad.rules",
  "",
  "# PlayStation controllers",
  'KERNEL=="hidraw*", ATTRS{idVendor}=="054c", MODE="0666"',
  "",
  "# Xbox controllers",
  'KERNEL=="hidraw*", ATTRS{idVendor}=="045e", MODE="0666"',
  "",
  "# 8BitDo controllers",
  'KERNEL=="hidraw*", ATTRS{idVendor}=="2dc8", MODE="0666"',
  "",
  "# Reload rules",
  "sudo udevadm control --reload-rules",
  "sudo udevadm trigger",
];

export const CONNECTION_METHODS = ["bluetooth", "usb", "wireless"] as const;
export type ConnectionMethod = (typeof CONNECTION_METHODS)[number];

export const CONNECTION_ROWS: Record<ConnectionMethod, { label: string; description: string }> = {
  bluetooth: { label: "Bluetooth", description: "Wireless, no dongle needed" },
  usb: { label: "USB Cable", description: "Wired, most reliable" },
  wireless: { label: "2.4GHz Wireless", description: "USB dongle required" },
};

export const BLUETOOTH_STEPS: readonly { lead: string | null; text: string }[] = [
  { lead: "PlayStation:", text: " Hold Share + PS button until light flashes" },
  { lead: "Xbox:", text: " Hold the pair button on top until logo flashes" },
  { lead: "8BitDo:", text: " Hold Start for 3 seconds in pairing mode" },
  { lead: null, text: "Open your system's Bluetooth settings and select the controller" },
];

export const CONNECTION_INSTRUCTIONS: Record<ConnectionMethod, { title: string; text: string | null }> = {
  bluetooth: { title: "Bluetooth Pairing Steps", text: null },
  usb: {
    title: "USB Connection",
    text: "Simply plug in your controller using a USB cable. Most controllers are recognized immediately. If not detected, try a different USB port or cable.",
  },
  wireless: {
    title: "2.4GHz Wireless",
    text: "Plug in the wireless USB dongle that came with your controller. Most 8BitDo and Xbox controllers offer a dongle mode, but availability and behavior depend on the model.",
  },
};

export interface TroubleshootingEntry {
  title: string;
  text: string;
}

// Five entries everywhere, a sixth on macOS; the second depends on the method.
export function troubleshootingEntries(platform: Platform, method: ConnectionMethod): TroubleshootingEntry[] {
  const entries: TroubleshootingEntry[] = [
    {
      title: "Restart the controller",
      text: "Turn off the controller completely, wait 5 seconds, then turn it back on.",
    },
    {
      title: "Forget and re-pair",
      text:
        method === "bluetooth"
          ? "Remove the controller from your Bluetooth devices and pair it again."
          : "Disconnect and reconnect the USB cable/dongle.",
    },
    {
      title: "Check battery level",
      text: "Low battery can cause connection issues. Try charging or replacing batteries.",
    },
    {
      title: "Close other apps",
      text: "Some apps (games, Steam) may monopolize the controller. Close them and try again.",
    },
    {
      title: "Restart Kestrelon",
      text: "Close and reopen Kestrelon after making changes to permissions or connections.",
    },
  ];
  if (platform === "macos") {
    entries.push({
      title: "Reset Bluetooth module",
      text: "Hold Shift + Option, click Bluetooth menu, select 'Reset the Bluetooth module'.",
    });
  }
  return entries;
}

// macOS settings panes, opened as deep links.
export const MACOS_PANES = {
  accessibility: "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
  screenRecording: "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture",
  bluetooth: "x-apple.systempreferences:com.apple.BluetoothSettings",
} as const;
