# Keys and the focused window on GNOME (Wayland), end to end: GNOME Shell
# headless with the shell extension, native foot windows reading bytes, the
# real app with the automation pad (tests/wayland/gnome_keys.py): keys through
# the remote-desktop portal (its dialog allowed; refused, with the page,
# driven through WebKitWebDriver, showing why and its Ask again opening the
# dialog again, allowed this time; then allowed for a one-shot kestrelon-cli)
# and through Mutter's internal interface, then a shell without the
# extension. Prints SKIPPED when the shell cannot start.
# About 70 s idle, two to three minutes on a loaded machine.
timeout 420 python3 tests/wayland/gnome_keys.py build/kestrelon
