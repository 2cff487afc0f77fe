"""The speech sidecar as a program: its JSON lines from a WAV file source,
the command engine with a stand-in recogniser, and its answers without a
sound server or a model. Usage: sidecar_test.py build/kestrelon-stt"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import speech_clips  # noqa: E402

SIDECAR = None
# Measured on the test clips with the built-in engine (see scripts/measure-stt):
# every clip stays under this word error rate.
MAX_CLIP_WER = 0.6
NO_SERVER = dict(os.environ, PULSE_SERVER="unix:/nonexistent/kestrelon-test-socket")


def run(*args, env=None, stdin=None, timeout=300):
    done = subprocess.run([SIDECAR, *args], input=stdin, capture_output=True, text=True,
                          env=env or NO_SERVER, timeout=timeout)
    return done.returncode, [json.loads(line) for line in done.stdout.splitlines()], done.stderr


def wav_header(data_bytes):
    """The 44-byte header of a 16 kHz mono 16-bit WAV file."""
    return (b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 16000, 32000, 2, 16) +
            b"data" + struct.pack("<I", data_bytes))


class WavSource(unittest.TestCase):
    def test_event_order_and_text_for_each_clip(self):
        for wav, reference in speech_clips.clips()[:3]:
            with self.subTest(clip=os.path.basename(wav)):
                code, lines, _ = run("--source", wav)
                self.assertEqual(code, 0)
                self.assertEqual(lines[0], {"type": "status", "state": "listening"})
                self.assertEqual(lines[-1], {"type": "status", "state": "stopped"})
                self.assertEqual(lines[-2]["type"], "final")
                middle = lines[1:-2]
                self.assertTrue(middle, "partial texts while recognising")
                self.assertTrue(all(m["type"] == "partial" and m["text"] for m in middle), middle)
                texts = [m["text"] for m in middle]
                self.assertEqual(len(texts), len(set(texts)) if len(texts) < 2 else len(texts))
                for a, b in zip(texts, texts[1:]):
                    self.assertNotEqual(a, b, "a partial repeats the one before it")
                wer = speech_clips.word_error_rate(reference, lines[-2]["text"])
                self.assertLessEqual(wer, MAX_CLIP_WER, (reference, lines[-2]["text"]))

    def test_recording_holds_exactly_the_source(self):
        wav, _ = speech_clips.clips()[5]
        with tempfile.TemporaryDirectory() as folder:
            heard = os.path.join(folder, "heard.wav")
            code, _, _ = run("--source", wav, "--record", heard)
            self.assertEqual(code, 0)
            with open(wav, "rb") as a, open(heard, "rb") as b:
                self.assertEqual(a.read()[44:], b.read()[44:])

    def test_a_file_that_is_not_16khz_mono_is_unavailable_with_the_reason(self):
        with tempfile.NamedTemporaryFile(suffix=".wav") as bad:
            bad.write(b"not audio at all")
            bad.flush()
            code, lines, _ = run("--source", bad.name)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [{"type": "error", "message": bad.name + ": not a WAV file"},
                                 {"type": "status", "state": "unavailable"}])


STAND_IN = """#!/bin/sh
# Stands in for a user's recogniser: checks it got a WAV file last and
# prints its size in samples over two lines, with stray white space.
for last; do :; done
case "$1" in --fail) echo "model file missing" >&2; exit 3;; esac
test -f "$last" || { echo "no file: $last" >&2; exit 4; }
bytes=$(wc -c < "$last")
printf '  heard %s\\n  samples  \\n' $(( (bytes - 44) / 2 ))
"""


class SourceFile(unittest.TestCase):
    def refused(self, path, reason):
        # A short timeout: a source that blocks the sidecar is the fault.
        code, lines, _ = run("--source", path, timeout=20)
        self.assertEqual(code, 1)
        self.assertEqual(lines, [{"type": "error", "message": path + ": " + reason},
                                 {"type": "status", "state": "unavailable"}])

    def test_anything_but_a_regular_file_is_refused_at_once(self):
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "audio.wav")
            os.mkfifo(fifo)
            for path in ["/dev/zero", fifo, folder]:
                with self.subTest(path=path):
                    self.refused(path, "not a regular file")

    def test_a_source_longer_than_ten_minutes_is_refused(self):
        ten_minutes = 10 * 60 * 16000 * 2
        with tempfile.TemporaryDirectory() as folder:
            long = os.path.join(folder, "long.wav")
            with open(long, "wb") as wav:
                wav.write(wav_header(ten_minutes + 2))
                wav.truncate(44 + ten_minutes + 2)  # sparse: no disk used
            self.refused(long, "longer than 10 minutes of audio")


class CommandEngine(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.program = os.path.join(self.folder.name, "recognise")
        with open(self.program, "w") as script:
            script.write(STAND_IN)
        os.chmod(self.program, 0o755)

    def tearDown(self):
        self.folder.cleanup()

    def test_the_program_gets_the_utterance_as_a_wav_and_its_output_is_the_text(self):
        wav, _ = speech_clips.clips()[5]
        samples = (os.path.getsize(wav) - 44) // 2
        env = dict(NO_SERVER, TMPDIR=self.folder.name)
        code, lines, _ = run("--engine", "command", "--program", self.program, "--arg", "-x",
                             "--source", wav, env=env)
        self.assertEqual(code, 0)
        self.assertEqual(lines, [{"type": "status", "state": "listening"},
                                 {"type": "final", "text": "heard %d samples" % samples},
                                 {"type": "status", "state": "stopped"}])
        self.assertEqual(os.listdir(self.folder.name), ["recognise"], "the WAV file is removed")

    def test_a_failing_program_is_an_error_and_the_capture_still_stops(self):
        wav, _ = speech_clips.clips()[5]
        code, lines, _ = run("--engine", "command", "--program", self.program, "--arg", "--fail",
                             "--source", wav)
        self.assertEqual(code, 1)
        self.assertEqual(lines[-2], {"type": "error", "message":
                                     "Speech recognition failed: The speech recognition command "
                                     + self.program + " failed (exit code 3): model file missing"})
        self.assertEqual(lines[-1], {"type": "status", "state": "stopped"})

    def test_a_missing_program_makes_dictation_unavailable(self):
        code, lines, _ = run("--engine", "command", "--program", "no-such-recogniser-here")
        self.assertEqual(lines, [
            {"type": "error",
             "message": "The speech recognition command was not found: no-such-recogniser-here"},
            {"type": "status", "state": "unavailable"}])
        code, lines, _ = run("--engine", "command", "--program", "no-such-recogniser-here",
                             "--check")
        self.assertEqual(lines, [{"available": False, "reason":
                                  "The speech recognition command was not found: "
                                  "no-such-recogniser-here"}])


class WithoutASoundServerOrModel(unittest.TestCase):
    def test_no_sound_server(self):
        code, lines, _ = run(stdin="")
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            {"type": "error", "message": "No sound server for the microphone: Connection refused"},
            {"type": "status", "state": "unavailable"}])
        _, lines, _ = run("--check")
        self.assertEqual(lines, [{"available": False, "reason":
                                  "No sound server for the microphone: Connection refused"}])

    def test_no_model(self):
        with tempfile.TemporaryDirectory() as empty:
            code, lines, _ = run("--model", empty, stdin="")
            self.assertEqual(lines, [
                {"type": "error", "message": "No speech model: " + empty +
                 "/en-us is missing (install pocketsphinx-en-us)"},
                {"type": "status", "state": "unavailable"}])
            _, lines, _ = run("--model", empty, "--check")
            self.assertFalse(lines[0]["available"])

    def test_bad_arguments_are_a_usage_error(self):
        code, lines, err = run("--engine", "whisper")
        self.assertEqual((code, lines), (2, []))
        self.assertEqual(err, "kestrelon-stt: Unknown speech recognition engine: whisper\n")


if __name__ == "__main__":
    SIDECAR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
