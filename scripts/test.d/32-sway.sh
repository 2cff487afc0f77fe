# Keys, text, the mouse, the window context and the profile following the
# focused tool on Wayland: a headless sway (run as nobody: sway refuses
# root), foot terminals running a byte logger, a shell, a stand-in for Claude
# Code and tmux, and the real build/kestrelon with WAYLAND_DISPLAY and no
# DISPLAY, driven by the automation pad (tests/wayland/sway_check.py). About
# a minute.
for binary in build/kestrelon build/kestrelon-cli; do
  if [ ! -x "$binary" ]; then
    echo "$binary was not built" >&2
    exit 1
  fi
done
for program in sway foot wev swaymsg setpriv; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "SKIPPED the sway checks: $program is not installed"
    exit 0
  fi
done
if ! id nobody >/dev/null 2>&1; then
  echo "SKIPPED the sway checks: no user 'nobody' to run sway as"
  exit 0
fi
timeout 240 python3 tests/wayland/sway_check.py
