/// <reference types="node" />
// @vitest-environment node
//
// Both enhancement routes and key validation against a real HTTP server on
// 127.0.0.1, which records every request byte for byte.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { EnhancementContext } from "./context";
import { Enhancer, NO_DEVICE_ID_ERROR, NO_USER_KEY_ERROR, type EnhancementRouteSettings } from "./enhancer";
import { buildGeminiPrompt } from "./prompts";
import { enhanceWithGemini, enhanceWithHostedService } from "./routes";
import { KEY_FORMAT_ERROR, NO_KEY_ERROR, validateGeminiKey } from "./validateKey";

interface Seen {
  method: string;
  url: string;
  contentType: string | undefined;
  body: string;
}

type Answer = { status: number; body: string } | "drop";

let server: Server;
let baseUrl: string;
let seen: Seen[];
let answer: Answer;

function reply(request: IncomingMessage, response: ServerResponse, body: string): void {
  seen.push({
    method: request.method ?? "",
    url: request.url ?? "",
    contentType: request.headers["content-type"],
    body,
  });
  if (answer === "drop") {
    request.socket.destroy();
    return;
  }
  response.writeHead(answer.status, { "Content-Type": "application/json" });
  response.end(answer.body);
}

beforeAll(async () => {
  server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => reply(request, response, Buffer.concat(chunks).toString("utf8")));
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  baseUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));
beforeEach(() => {
  seen = [];
  answer = { status: 200, body: "{}" };
});

const KEY = "AIza" + "Sy_0123456789-abcdefghijklmnopqrstu".slice(0, 35);
const CONTEXT: EnhancementContext = {
  appName: "Code",
  appId: "vscode",
  windowTitle: "app.ts — kestrelon",
  fileExtension: "ts",
  language: "TypeScript",
  kestrelonMode: "claude",
};
const UTTERANCE = 'add a "retry" loop to fetch data';

function geminiAnswer(text: string): string {
  return JSON.stringify({ candidates: [{ content: { parts: [{ text }], role: "model" } }] });
}

describe("Gemini route", () => {
  const route = () => ({ baseUrl: baseUrl + "/", apiKey: KEY, model: "gemini-3.5-flash-lite" });

  it("posts the exact body to the model's generateContent with the key, and cleans the answer", async () => {
    answer = { status: 200, body: geminiAnswer('  "```ts\nawait retry(fetchData);\n```"  ') };
    const result = await enhanceWithGemini(UTTERANCE, CONTEXT, route());
    expect(seen).toHaveLength(1);
    expect(seen[0].method).toBe("POST");
    expect(seen[0].url).toBe(`/v1beta/models/gemini-3.5-flash-lite:generateContent?key=${KEY}`);
    expect(seen[0].contentType).toBe("application/json");
    const prompt = buildGeminiPrompt(CONTEXT, UTTERANCE);
    expect(seen[0].body).toBe(
      `{"contents":[{"role":"user","parts":[{"text":${JSON.stringify(prompt)}}]}],` +
        `"generationConfig":{"temperature":0.3,"maxOutputTokens":1024,"topP":0.8}}`,
    );
    expect(prompt.endsWith('\n\n---\n\nDictated text to enhance:\n"add a "retry" loop to fetch data"')).toBe(true);
    expect(result).toMatchObject({ original: UTTERANCE, enhanced: "await retry(fetchData);", success: true });
    expect(result.processingTime).toBeGreaterThanOrEqual(0);
  });

  it.each<[string, Answer, string]>([
    [
      "an error object",
      { status: 400, body: '{"error":{"code":400,"message":"API key not valid. Please pass a valid API key."}}' },
      "API key not valid. Please pass a valid API key.",
    ],
    ["an error without a message", { status: 429, body: '{"error":{"code":429}}' }, "API error: 429"],
    ["a body that is not JSON", { status: 502, body: "<html>Bad gateway</html>" }, "API error: 502"],
    ["no candidates", { status: 200, body: '{"candidates":[]}' }, "No response from AI"],
    ["an empty answer", { status: 200, body: geminiAnswer("   ") }, "No response from AI"],
  ])("fails on %s", async (_desc, reply, error) => {
    answer = reply;
    const result = await enhanceWithGemini(UTTERANCE, CONTEXT, route());
    expect(result).toMatchObject({ original: UTTERANCE, enhanced: UTTERANCE, success: false, error });
  });

  it("fails with the network's message when the connection drops", async () => {
    answer = "drop";
    const result = await enhanceWithGemini(UTTERANCE, CONTEXT, route());
    expect(seen).toHaveLength(1);
    expect(result.success).toBe(false);
    expect(result.enhanced).toBe(UTTERANCE);
    expect(result.error).toBeTruthy();
  });

  it("sends nothing for an utterance shorter than three characters", async () => {
    await expect(enhanceWithGemini(" ok ", CONTEXT, route())).resolves.toEqual({
      original: " ok ",
      enhanced: " ok ",
      processingTime: 0,
      success: true,
    });
    expect(seen).toHaveLength(0);
  });
});

describe("hosted route", () => {
  const route = () => ({ baseUrl, deviceId: "kestrelon_ABCDEFGHIJKLMNOPQRSTUVWX", model: "gemini-3.8-flash" });

  it("posts the device, transcript, context and model, and takes the body's fields", async () => {
    answer = {
      status: 200,
      body: '{"success":true,"original":"orig","enhanced":"Add a retry loop.","processingTime":412}',
    };
    const result = await enhanceWithHostedService(UTTERANCE, CONTEXT, route());
    expect(seen[0]).toEqual({
      method: "POST",
      url: "/api/ai/enhance",
      contentType: "application/json",
      body:
        '{"deviceId":"kestrelon_ABCDEFGHIJKLMNOPQRSTUVWX","transcript":"add a \\"retry\\" loop to fetch data",' +
        '"context":{"appName":"Code","appId":"vscode","windowTitle":"app.ts — kestrelon","fileExtension":"ts",' +
        '"language":"TypeScript","kestrelonMode":"claude"},"model":"gemini-3.8-flash"}',
    });
    expect(result).toEqual({ original: "orig", enhanced: "Add a retry loop.", processingTime: 412, success: true });
  });

  it("fills what the body leaves out, and honours success false", async () => {
    answer = { status: 200, body: '{"success":false,"error":"Quota exceeded"}' };
    const result = await enhanceWithHostedService(UTTERANCE, CONTEXT, route());
    expect(result).toMatchObject({ original: UTTERANCE, enhanced: UTTERANCE, success: false, error: "Quota exceeded" });
    expect(typeof result.processingTime).toBe("number");
  });

  it.each<[string, Answer, string]>([
    ["an error body", { status: 403, body: '{"error":"Device not registered"}' }, "Device not registered"],
    ["an error status without error", { status: 500, body: "{}" }, "API error: 500"],
    ["a body that is not JSON", { status: 200, body: "OK" }, "API error: 200"],
  ])("fails on %s", async (_desc, reply, error) => {
    answer = reply;
    const result = await enhanceWithHostedService(UTTERANCE, CONTEXT, route());
    expect(result).toMatchObject({ enhanced: UTTERANCE, success: false, error });
  });

  it("fails when the connection drops", async () => {
    answer = "drop";
    const result = await enhanceWithHostedService(UTTERANCE, CONTEXT, route());
    expect(result).toMatchObject({ enhanced: UTTERANCE, success: false });
    expect(result.error).toBeTruthy();
  });
});

describe("key validation", () => {
  it("gets the model list with the key", async () => {
    answer = { status: 200, body: '{"models":[]}' };
    await expect(validateGeminiKey(baseUrl, KEY)).resolves.toEqual({ ok: true });
    expect(seen).toEqual([{ method: "GET", url: `/v1beta/models?key=${KEY}`, contentType: undefined, body: "" }]);
  });

  it.each<[string, string, string]>([
    ["empty", "", NO_KEY_ERROR],
    ["too short", KEY.slice(0, 38), KEY_FORMAT_ERROR],
    ["too long", KEY + "a", KEY_FORMAT_ERROR],
    ["another prefix", "BIza" + KEY.slice(4), KEY_FORMAT_ERROR],
    ["a character outside the set", KEY.slice(0, 38) + "+", KEY_FORMAT_ERROR],
  ])("refuses a key that is %s without a request", async (_desc, key, error) => {
    await expect(validateGeminiKey(baseUrl, key)).resolves.toEqual({ ok: false, error });
    expect(seen).toHaveLength(0);
    expect(KEY_FORMAT_ERROR).toBe("Invalid API key format. Should start with 'AIza'");
  });

  it("shows Google's message, or the status", async () => {
    answer = { status: 400, body: '{"error":{"message":"API key expired. Please renew the API key."}}' };
    await expect(validateGeminiKey(baseUrl, KEY)).resolves.toEqual({
      ok: false,
      error: "API key expired. Please renew the API key.",
    });
    answer = { status: 503, body: "unavailable" };
    await expect(validateGeminiKey(baseUrl, KEY)).resolves.toEqual({ ok: false, error: "API error: 503" });
  });

  it("reports a dropped connection", async () => {
    answer = "drop";
    const result = await validateGeminiKey(baseUrl, KEY);
    expect(result.ok).toBe(false);
  });
});

describe("enhance and type", () => {
  const CODE_WINDOW = {
    app_name: "Code",
    app_id: "vscode",
    window_title: "app.ts — kestrelon",
    file_name: "app.ts",
    file_extension: "ts",
  };

  function makeEnhancer(
    settings: Partial<EnhancementRouteSettings>,
    typed: string[],
    typeOk = true,
    getWindowContext = async () => CODE_WINDOW,
  ) {
    const outputErrors: (string | null)[] = [];
    const full: EnhancementRouteSettings = {
      keySource: "user",
      apiKey: KEY,
      model: "gemini-3.5-flash-lite",
      deviceId: "kestrelon_x",
      geminiApiBaseUrl: baseUrl,
      enhancementServiceBaseUrl: baseUrl,
      ...settings,
    };
    const enhancer = new Enhancer({
      getWindowContext,
      profile: () => "claude",
      settings: () => full,
      typeText: async (text) => {
        typed.push(text);
        return typeOk;
      },
      setOutputError: (error) => outputErrors.push(error),
    });
    return { enhancer, outputErrors };
  }

  it("types the enhanced text and keeps the result and context", async () => {
    answer = { status: 200, body: geminiAnswer("Add a retry loop to fetchData.") };
    const typed: string[] = [];
    const { enhancer, outputErrors } = makeEnhancer({}, typed);
    const result = await enhancer.enhanceAndType(UTTERANCE);
    expect(typed).toEqual(["Add a retry loop to fetchData."]);
    expect(result.success).toBe(true);
    expect(enhancer.getState()).toMatchObject({ processing: false, lastResult: result, lastContext: CONTEXT });
    expect(outputErrors).toEqual([null]);
  });

  it.each<[string, Partial<EnhancementRouteSettings>, Answer, string | null]>([
    ["the API answers an error", {}, { status: 400, body: '{"error":{"message":"Bad key"}}' }, "Bad key"],
    ["the connection drops", {}, "drop", null],
    ["no key is set", { apiKey: "" }, { status: 200, body: "{}" }, NO_USER_KEY_ERROR],
    [
      "no device id for the service",
      { keySource: "kestrelon", deviceId: "" },
      { status: 200, body: "{}" },
      NO_DEVICE_ID_ERROR,
    ],
    ["the service answers garbage", { keySource: "kestrelon" }, { status: 200, body: "<html>" }, "API error: 200"],
  ])("types the utterance as it came when %s", async (_desc, settings, reply, error) => {
    answer = reply;
    const typed: string[] = [];
    const { enhancer, outputErrors } = makeEnhancer(settings, typed);
    const result = await enhancer.enhanceAndType(UTTERANCE);
    expect(typed).toEqual([UTTERANCE]);
    expect(result.success).toBe(false);
    const shown = outputErrors.at(-1);
    if (error) expect(shown).toBe(error);
    else expect(shown).toBeTruthy();
  });

  it("waits 100 ms before typing", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    try {
      const typed: string[] = [];
      const { enhancer } = makeEnhancer({ apiKey: "" }, typed);
      const done = enhancer.enhanceAndType(UTTERANCE);
      await vi.advanceTimersByTimeAsync(99);
      expect(typed).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      await done;
      expect(typed).toEqual([UTTERANCE]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("reports a typing failure as an unsuccessful result", async () => {
    answer = { status: 200, body: geminiAnswer("Fixed.") };
    const { enhancer } = makeEnhancer({}, [], false);
    const result = await enhancer.enhanceAndType(UTTERANCE);
    expect(result).toMatchObject({ success: false, error: "Failed to inject text", enhanced: "Fixed." });
    expect(enhancer.getState().lastResult).toEqual(result);
  });

  it("uses an unknown window when the context cannot be read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const typed: string[] = [];
    const { enhancer } = makeEnhancer({ keySource: "kestrelon" }, typed, true, () => Promise.reject("no display"));
    answer = { status: 200, body: '{"enhanced":"Done."}' };
    await enhancer.enhanceAndType(UTTERANCE);
    expect(warn).toHaveBeenCalledWith("Failed to get window context:", "no display");
    expect(JSON.parse(seen[0].body).context).toEqual({
      appName: "Unknown",
      appId: "unknown",
      windowTitle: "",
      fileExtension: null,
      language: null,
      kestrelonMode: "claude",
    });
    expect(typed).toEqual(["Done."]);
  });
});
