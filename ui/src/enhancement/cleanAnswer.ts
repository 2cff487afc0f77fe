// Strips what language models wrap their answer in: one leading and one
// trailing quotation mark, then a leading code fence (with its language word
// and line break) and a trailing one.
//
//   cleanAnswer('"```ts\nconst x = 1;\n```"') // "const x = 1;"
export function cleanAnswer(text: string): string {
  return text
    .replace(/^["']/, "")
    .replace(/["']$/, "")
    .replace(/^```\w*\n?/, "")
    .replace(/```$/, "")
    .trim();
}
