# Keys and the focused window on GNOME (Wayland), end to end: GNOME Shell
# headless with the shell extension, native foot windows reading bytes, the
# real app with the automation pad (tests/wayland/gnome_keys.py). Prints
# SKIPPED when the shell cannot start. About a minute.
timeout 240 python3 tests/wayland/gnome_keys.py build/kestrelon
