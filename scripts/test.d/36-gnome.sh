# Keys and the focused window on GNOME (Wayland), end to end: GNOME Shell
# headless with the shell extension, native foot windows reading bytes, the
# real app with the automation pad (tests/wayland/gnome_keys.py): keys through
# the remote-desktop portal (its dialog allowed, then refused) and through
# Mutter's internal interface, then a shell without the extension. Prints
# SKIPPED when the shell cannot start. About two to three minutes.
timeout 420 python3 tests/wayland/gnome_keys.py build/kestrelon
