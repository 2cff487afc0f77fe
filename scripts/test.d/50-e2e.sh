# The desktop app end to end: the real build/kestrelon under Xvfb, driven
# through WebKitWebDriver (tests/e2e/desktop_e2e.py); screenshot in build/.
if [ ! -x build/kestrelon ]; then
  echo "build/kestrelon was not built" >&2
  exit 1
fi
timeout 300 python3 tests/e2e/desktop_e2e.py build/kestrelon
# Dictation and the AI settings against a local Gemini stand-in on 127.0.0.1.
timeout 300 python3 tests/e2e/dictation_e2e.py build/kestrelon
# SIGINT and SIGTERM end the app through its normal teardown (exit status 0).
timeout 120 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
  python3 tests/e2e/termination_e2e.py build/kestrelon
