# The desktop app end to end: every tests/e2e/*_e2e.py runs the real
# build/kestrelon under Xvfb (most through tests/e2e/harness.py, WebKitWebDriver
# for the page; termination_e2e.py checks that SIGINT and SIGTERM end the app
# through its normal teardown); screenshots land in build/. Each test gets an
# outer Xvfb too, for those that use the display they are given.
for binary in build/kestrelon build/kestrelon-cli; do
  if [ ! -x "$binary" ]; then
    echo "$binary was not built" >&2
    exit 1
  fi
done
for test in tests/e2e/*_e2e.py; do
  echo "== $test"
  timeout 300 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" python3 "$test" build/kestrelon
done
