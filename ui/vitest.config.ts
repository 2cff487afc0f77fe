import { defineConfig } from "vitest/config";
import { fileURLToPath, URL } from "node:url";

// Pure UI logic runs under plain Node; a file that needs a DOM says so with
// `// @vitest-environment jsdom` on its first line (setting up jsdom costs
// more than most files' tests). Time is always faked by the test that needs
// it (vi.useFakeTimers), never waited for.
export default defineConfig({
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
  },
  test: {
    environment: "node",
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    // The first render of a file pays for the module graph; on a busy 2-core
    // machine that alone can pass the 5 s default.
    testTimeout: 20000,
  },
});
