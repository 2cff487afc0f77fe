import { describe, expect, it } from "vitest";
import { capabilityText, cardButtons, usageEventFor } from "@/adapters/adapterRules";

type Fields = Parameters<typeof cardButtons>[0];
const status = (fields: Partial<Fields>): Fields => ({
  profile: "claude",
  mode: "native",
  supported: true,
  installed: false,
  repairable: false,
  conflicts: [],
  ...fields,
});

describe("cardButtons", () => {
  const cases: {
    desc: string;
    fields: Partial<Fields>;
    want: { remove: boolean; repair: boolean; install: boolean };
  }[] = [
    {
      desc: "neither supported nor installed: no buttons, whatever repairable says",
      fields: { profile: "terminal", supported: false, installed: false, repairable: true },
      want: { remove: false, repair: false, install: false },
    },
    { desc: "supported and native: install only", fields: {}, want: { remove: false, repair: false, install: true } },
    {
      desc: "a conflict hides install; remove and repair follow their flags",
      fields: { conflicts: ["ctrl+t is bound to app:toggleTodos"], installed: true, repairable: true },
      want: { remove: true, repair: true, install: false },
    },
    {
      desc: "optimized and installed: remove (and repair when repairable), no install",
      fields: { mode: "optimized", installed: true, repairable: true },
      want: { remove: true, repair: true, install: false },
    },
    {
      desc: "installed but no longer supported: remove still offered",
      fields: { supported: false, installed: true },
      want: { remove: true, repair: false, install: false },
    },
  ];
  it.each(cases)("$desc", ({ fields, want }) => {
    expect(cardButtons(status(fields), null)).toEqual({ ...want, disabled: false });
  });

  it("disables only the card whose profile holds the in-progress mark", () => {
    expect(cardButtons(status({ profile: "claude" }), "claude").disabled).toBe(true);
    expect(cardButtons(status({ profile: "gemini" }), "claude").disabled).toBe(false);
  });
});

describe("usageEventFor", () => {
  it.each([
    ["install", undefined, "adapter_install_success"],
    ["install", "Binding conflicts prevent installation: ctrl+t", "adapter_conflict"],
    ["repair", "Binding conflicts prevent repair: f13", "adapter_conflict"],
    ["restore", "A CONFLICT of some kind", "adapter_conflict"],
    ["install", "Claude Code 2.0.1 is older than the supported 2.1.18", "adapter_install_failure"],
    ["repair", undefined, "adapter_repair_success"],
    ["restore", "No manifest", "adapter_restore_failure"],
  ] as const)("%s failing with %s records %s", (operation, failure, want) => {
    expect(usageEventFor(operation, failure)).toBe(want);
  });
});

describe("capabilityText", () => {
  it("replaces every hyphen with a space", () => {
    expect(capabilityText("optimized-bindings")).toBe("optimized bindings");
    expect(capabilityText("version-sensitive-actions-unavailable")).toBe("version sensitive actions unavailable");
    expect(capabilityText("native-shell")).toBe("native shell");
  });
});
