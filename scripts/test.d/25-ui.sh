# The UI's pure logic under Vitest (fake timers; jsdom only in the files that
# ask for it), its types, its lint (React hooks rules) and its format.
cd ui
npx tsc --noEmit
npx eslint src
npx prettier --check src
npx vitest run
