import { platform as shellPlatform } from "@/lib/bridge";
import type { Platform } from "@/lib/records";

const KNOWN: readonly Platform[] = ["macos", "windows", "linux"];

// The operating system as the shell reports it; anything else is `unknown`.
export function detectPlatform(read: () => string = shellPlatform): Platform {
  try {
    const name = read();
    return KNOWN.includes(name as Platform) ? (name as Platform) : "unknown";
  } catch {
    return "unknown";
  }
}
