// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { startsWindowDrag } from "@/frame/windowDrag";

describe("startsWindowDrag", () => {
  document.body.innerHTML = `
    <header id="bar"><span id="name">Kestrelon</span>
      <button id="gear"><svg><path id="icon"/></svg></button>
      <div data-no-drag><span id="kept">x</span></div>
    </header>`;
  const at = (id: string) => document.getElementById(id);

  it.each([
    ["the bar itself", "bar", 0, true],
    ["its name", "name", 0, true],
    ["a button", "gear", 0, false],
    ["an icon inside a button", "icon", 0, false],
    ["an element that keeps its clicks", "kept", 0, false],
    ["the secondary button on the bar", "bar", 2, false],
  ])("a press on %s", (_desc, id, button, want) => {
    expect(startsWindowDrag({ button, target: at(id) })).toBe(want);
  });
});
