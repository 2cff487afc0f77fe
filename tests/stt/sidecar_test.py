"""The speech sidecar as a program: its JSON lines from a WAV file source,
the command engine with a stand-in recogniser, and its answers without a
sound server or a model. Usage: sidecar_test.py build/kestrelon-stt"""

import json
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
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


def alive(pid):
    """Whether the process runs; a zombie waiting to be reaped does not count."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def ended(pid, within=3.0):
    """Waits a moment for a killed process to go; True when it has."""
    deadline = time.monotonic() + within
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.02)
    return not alive(pid)


# A recogniser that hangs (or, with --exit, ends at once) after starting a
# child of its own; it notes its recording, its descriptors and both pids.
HANGING = """#!/bin/sh
for last; do :; done
echo "$last" > "$NOTES/wav"
# From a subshell: a redirection in this shell would add a saved descriptor.
me=$$; (ls -l /proc/$me/fd > "$NOTES/fds")
sleep 60 &
echo $! > "$NOTES/child"
echo $$ > "$NOTES/program"
case "$1" in --exit) echo heard; exit 0;; esac
sleep 60
"""


class RecogniserProgramLifetime(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.notes = os.path.join(self.folder.name, "notes")
        os.mkdir(self.notes)
        self.program = os.path.join(self.folder.name, "recognise")
        with open(self.program, "w") as script:
            script.write(HANGING)
        os.chmod(self.program, 0o755)
        self.env = dict(NO_SERVER, TMPDIR=self.folder.name, NOTES=self.notes)
        self.pids = []

    def tearDown(self):
        for pid in self.pids:
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.folder.cleanup()

    def start(self, *extra, **popen):
        wav, _ = speech_clips.clips()[5]
        sidecar = subprocess.Popen(
            [SIDECAR, "--engine", "command", "--program", self.program, *extra,
             "--source", wav], stdout=subprocess.PIPE, text=True, env=self.env, **popen)
        self.addCleanup(sidecar.stdout.close)
        return sidecar

    def note(self, name):
        path = os.path.join(self.notes, name)
        deadline = time.monotonic() + 30
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.02)
        with open(path) as text:
            value = text.read().strip()
        return value

    def program_running(self):
        """The program's and its child's pids and the recording, once it runs."""
        program = int(self.note("program"))
        child = int(self.note("child"))
        self.pids += [program, child]
        return program, child, self.note("wav")

    def test_the_recording_is_in_a_private_folder(self):
        sidecar = self.start("--arg", "--exit")
        _, _, wav = self.program_running()
        folder = os.path.dirname(wav)
        self.assertEqual(folder, os.path.join(self.folder.name,
                                              "kestrelon-utterances-%d" % os.getuid()))
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        self.assertEqual(sidecar.wait(timeout=30), 0)

    def test_sigterm_ends_the_sidecar_the_program_its_child_and_the_recording(self):
        sidecar = self.start()
        program, child, wav = self.program_running()
        sidecar.send_signal(signal.SIGTERM)
        # The program would hang for a minute: a sidecar that waits for it
        # runs into this timeout.
        self.assertEqual(sidecar.wait(timeout=5), 1)
        lines = [json.loads(line) for line in sidecar.stdout.read().splitlines()]
        self.assertEqual(lines[-2:], [
            {"type": "error", "message": "Speech recognition failed: The speech recognition "
             "command " + self.program + " failed: stopped before it finished"},
            {"type": "status", "state": "stopped"}])
        self.assertTrue(ended(program) and ended(child), "the program or its child survived")
        self.assertFalse(os.path.exists(wav))

    def test_a_child_the_program_leaves_behind_ends_with_it(self):
        sidecar = self.start("--arg", "--exit")
        _, child, wav = self.program_running()
        self.assertEqual(sidecar.wait(timeout=30), 0)
        self.assertTrue(ended(child), "the program's child survived")
        self.assertFalse(os.path.exists(wav))

    def test_the_program_gets_no_descriptor_but_the_standard_streams(self):
        # A descriptor the sidecar inherits without close-on-exec, as it
        # would hold a sound server's memory file.
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        self.addCleanup(os.close, write_end)
        sidecar = self.start("--arg", "--exit", pass_fds=(read_end, write_end))
        self.program_running()
        self.assertEqual(sidecar.wait(timeout=30), 0)
        # ls -l lines end "N -> target"; the shell keeps its script open.
        stray = [line for line in self.note("fds").splitlines() if " -> " in line and
                 int(line.split(" -> ")[0].split()[-1]) > 2 and
                 line.split(" -> ")[1] != self.program]
        self.assertEqual(stray, [])

    def test_a_killed_sidecar_takes_the_program_and_the_next_start_removes_the_recording(self):
        sidecar = self.start()
        program, _, wav = self.program_running()
        sidecar.kill()
        sidecar.wait(timeout=5)
        self.assertTrue(ended(program), "the program survived its sidecar")
        self.assertTrue(os.path.exists(wav))
        run("--engine", "command", "--program", self.program, "--check", env=self.env)
        self.assertFalse(os.path.exists(wav), "the next start left the recording")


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
        private = "kestrelon-utterances-%d" % os.getuid()
        self.assertEqual(sorted(os.listdir(self.folder.name)), [private, "recognise"])
        self.assertEqual(os.listdir(os.path.join(self.folder.name, private)), [],
                         "the WAV file is removed")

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
