# The UI's pure logic under Vitest (fake timers, jsdom), its types and its format.
cd ui
npx tsc --noEmit
npx prettier --check src
npx vitest run
