// Writes engine-bindings.json: the engine's own resolution of every input for
// each profile, terminal variant and adapter mode, as `kestrelon-cli bindings`
// prints it. The label tests hold the dashboard's texts against this file, so
// rerun it whenever the engine's bindings change:
//
//   node ui/src/dashboard/gen-engine-bindings.mjs [path/to/kestrelon-cli] [--stdout]
//
// With --stdout it prints the JSON instead of writing the file.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const args = process.argv.slice(2);
const toStdout = args.includes("--stdout");
const cli =
  args.find((a) => a !== "--stdout") ?? fileURLToPath(new URL("../../../build/kestrelon-cli", import.meta.url));
const profiles = ["claude", "gemini", "codex", "terminal"];
const variants = ["unknown", "zsh", "bash", "powershell"];

const cases = [];
for (const profile of profiles)
  for (const variant of variants)
    for (const optimized of [false, true]) {
      const args = ["bindings", profile, "--variant", variant, ...(optimized ? ["--optimized"] : [])];
      const resolved = JSON.parse(execFileSync(cli, args, { encoding: "utf8" }));
      // Only what the labels depend on: the action, whether it is bound and why not.
      const slim = (layer) =>
        Object.fromEntries(
          Object.entries(resolved[layer]).map(([input, r]) => [input, [r.action, r.available, r.reason]]),
        );
      cases.push({ profile, variant, optimized, base: slim("base"), command: slim("command") });
    }
const text = JSON.stringify(cases, null, 2) + "\n";
if (toStdout) {
  process.stdout.write(text);
} else {
  const out = new URL("./engine-bindings.json", import.meta.url);
  writeFileSync(out, text);
  console.log(`${cases.length} cases written to ${fileURLToPath(out)}; run prettier on it`);
}
