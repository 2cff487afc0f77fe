# The desktop app end to end: every tests/e2e/*_e2e.py runs the real
# build/kestrelon under Xvfb (tests/e2e/harness.py, WebKitWebDriver for the
# page); screenshots land in build/.
for binary in build/kestrelon build/kestrelon-cli; do
  if [ ! -x "$binary" ]; then
    echo "$binary was not built" >&2
    exit 1
  fi
done
for test in tests/e2e/*_e2e.py; do
  echo "== $test"
  timeout 300 python3 "$test" build/kestrelon
done
