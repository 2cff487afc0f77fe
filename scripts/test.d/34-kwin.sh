# Keys and the foreground window on KDE Plasma (Wayland), end to end: KWin
# headless, native kitty windows reading bytes, the real app with the
# automation pad (tests/wayland/kwin_keys.py). Prints SKIPPED when KWin
# cannot start. About a minute.
timeout 240 python3 tests/wayland/kwin_keys.py build/kestrelon
