// The few Node functions the label test uses to ask the built engine for its
// bindings. The UI has no Node type package; these declarations merge with it
// should one be added.
declare module "node:child_process" {
  export function execFileSync(file: string, args: readonly string[], options: { encoding: "utf8" }): string;
}
declare module "node:fs" {
  export function existsSync(path: string): boolean;
}
declare module "node:path" {
  export function resolve(...paths: string[]): string;
}
