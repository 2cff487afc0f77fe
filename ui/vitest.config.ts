import { defineConfig } from "vitest/config";
import { fileURLToPath, URL } from "node:url";

// Pure UI logic runs under Node with jsdom; time is always faked by the test
// that needs it (vi.useFakeTimers), never waited for.
export default defineConfig({
  resolve: {
    alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
  },
});
