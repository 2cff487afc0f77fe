import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DictationController, type DictationUsageEvent } from "./dictationController";
import { logger } from "@/lib/logger";

function setup(options: { configured?: boolean; typeFails?: boolean } = {}) {
  let emit: (payload: unknown) => void = () => undefined;
  const commands: [string, unknown][] = [];
  const usage: DictationUsageEvent[] = [];
  const controller = new DictationController({
    invoke: async (command, args) => {
      commands.push([command, args]);
      if (command === "dictation_capability") return true;
      if (command === "type_text" && options.typeFails) throw "no display";
      if (command === "get_window_context") throw "no window";
      return null;
    },
    listen: async (_event, handler) => {
      emit = handler;
      return () => undefined;
    },
    now: () => Date.now(),
    recordUsage: (event) => usage.push(event),
    enhancementConfigured: () => options.configured ?? false,
    enhancementSettings: () => ({
      keySource: "user",
      apiKey: "",
      model: "gemini-3.5-flash-lite",
      deviceId: "kestrelon_x",
      geminiApiBaseUrl: "http://127.0.0.1:9",
      enhancementServiceBaseUrl: "http://127.0.0.1:9",
    }),
    profile: () => "claude",
  });
  const typed = () => commands.filter(([command]) => command === "type_text").map(([, args]) => args);
  return { controller, commands, usage, typed, emit: (payload: unknown) => emit(payload) };
}

async function at(t: number, step: () => void) {
  await vi.advanceTimersByTimeAsync(t - Date.now());
  step();
}

describe("dictation controller", () => {
  beforeEach(() => vi.useFakeTimers({ now: 0 }));
  afterEach(() => vi.useRealTimers());

  it("unplugged while locked: recording stops, the lock ends and the utterance so far is typed", async () => {
    const { controller, commands, usage, typed, emit } = setup();
    await controller.start();
    await at(0, () => controller.update(true, true));
    await at(100, () => controller.update(true, false));
    await at(300, () => controller.update(true, true));
    await at(400, () => controller.update(true, false));
    expect(controller.getSnapshot()).toMatchObject({ recording: true, locked: true });
    emit('{"type":"status","state":"listening"}');
    emit('{"type":"partial","text":"refactor the parser"}');
    await at(2000, () => controller.update(false, true));
    expect(controller.getSnapshot()).toMatchObject({ recording: false, locked: false });
    expect(commands.map(([command]) => command)).toContain("stop_dictation");
    emit('{"type":"status","state":"stopped"}');
    await vi.advanceTimersByTimeAsync(0);
    expect(typed()).toEqual([{ text: "refactor the parser" }]);
    expect(usage).toEqual(["dictation_hold", "dictation_lock", "dictation_used"]);
    await vi.advanceTimersByTimeAsync(500);
    expect(controller.getSnapshot().dictation.interimText).toBe("");
  });

  it("a stop that never gets a message types what was heard after 4000 ms", async () => {
    const { controller, typed, emit } = setup();
    await controller.start();
    await at(0, () => controller.update(true, true));
    emit('{"type":"partial","text":"hello there"}');
    await at(1000, () => controller.update(true, false));
    await vi.advanceTimersByTimeAsync(3999);
    expect(typed()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(typed()).toEqual([{ text: "hello there" }]);
  });

  it("with enhancement configured but failing, types the raw utterance and shows the error", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { controller, typed, emit } = setup({ configured: true });
    await controller.start();
    await at(0, () => controller.update(true, true));
    await at(500, () => controller.update(true, false));
    emit('{"type":"final","text":"open the config file"}');
    await vi.advanceTimersByTimeAsync(200);
    expect(typed()).toEqual([{ text: "open the config file" }]);
    expect(controller.getSnapshot().outputError).toBe("API key required for BYOK mode");
    expect(warn).toHaveBeenCalledWith("Failed to get window context:", "no window");
  });

  it("shows a typing failure and clears it when the profile changes", async () => {
    vi.spyOn(logger, "error").mockImplementation(() => undefined);
    const { controller, emit } = setup({ typeFails: true });
    await controller.start();
    await at(0, () => controller.update(true, true));
    await at(500, () => controller.update(true, false));
    emit('{"type":"final","text":"hello"}');
    await vi.advanceTimersByTimeAsync(0);
    expect(controller.getSnapshot().outputError).toBe("Failed to inject text: Unknown error");
    controller.clearForProfileChange();
    expect(controller.getSnapshot().outputError).toBeNull();
  });

  it("closing the screen mid-recording still types what was heard", async () => {
    const { controller, typed, emit } = setup();
    await controller.start();
    await at(0, () => controller.update(true, true));
    emit('{"type":"partial","text":"almost done"}');
    controller.dispose();
    await vi.advanceTimersByTimeAsync(0);
    expect(typed()).toEqual([{ text: "almost done" }]);
  });
});
