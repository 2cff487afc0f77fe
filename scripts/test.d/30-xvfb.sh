# Tests that need an X display (XTest sink, the engine thread end to end), on Xvfb.
xvfb-run -a -s "-screen 0 1280x800x24 -noreset" ctest --test-dir build -L xvfb --output-on-failure
