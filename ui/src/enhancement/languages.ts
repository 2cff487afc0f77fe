// The language a file is written in, by its extension, for the enhancement
// prompt: "TypeScript (React)" for "tsx". The extension is lower-cased and a
// leading "." dropped first; an unknown one has no language.
const LANGUAGES: Readonly<Record<string, string>> = {
  js: "JavaScript",
  jsx: "JavaScript (React)",
  ts: "TypeScript",
  tsx: "TypeScript (React)",
  mjs: "JavaScript (ES Module)",
  cjs: "JavaScript (CommonJS)",
  html: "HTML",
  htm: "HTML",
  css: "CSS",
  scss: "SCSS",
  sass: "Sass",
  less: "Less",
  vue: "Vue",
  svelte: "Svelte",
  py: "Python",
  rb: "Ruby",
  php: "PHP",
  java: "Java",
  kt: "Kotlin",
  scala: "Scala",
  go: "Go",
  rs: "Rust",
  c: "C",
  cpp: "C++",
  h: "C/C++ Header",
  hpp: "C++ Header",
  cs: "C#",
  swift: "Swift",
  json: "JSON",
  yaml: "YAML",
  yml: "YAML",
  toml: "TOML",
  xml: "XML",
  csv: "CSV",
  sh: "Shell",
  bash: "Bash",
  zsh: "Zsh",
  fish: "Fish",
  ps1: "PowerShell",
  md: "Markdown",
  mdx: "MDX",
  rst: "reStructuredText",
  tex: "LaTeX",
  sql: "SQL",
  graphql: "GraphQL",
  prisma: "Prisma",
  dockerfile: "Dockerfile",
};

export function languageForExtension(extension: string | null | undefined): string | null {
  if (!extension) return null;
  const key = extension.toLowerCase().replace(/^\./, "");
  return Object.hasOwn(LANGUAGES, key) ? LANGUAGES[key] : null;
}
