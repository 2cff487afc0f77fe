# The speech sidecar as a program (WAV sources, the command engine, no sound
# server), then through a private PulseAudio daemon.
python3 tests/stt/sidecar_test.py build/kestrelon-stt
timeout 600 python3 tests/stt/pulse_e2e_test.py build/kestrelon-stt
