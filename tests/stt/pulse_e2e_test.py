"""The speech sidecar through a real sound server: a private PulseAudio
daemon whose null sink's monitor is the default microphone. The test waits
for `listening`, plays a human-speech clip into the sink with paplay, asks
the sidecar to stop, and checks that the captured audio holds the whole
clip and that the final text is close to the clip's transcript.
Usage: pulse_e2e_test.py build/kestrelon-stt"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import speech_clips  # noqa: E402

SIDECAR = None
# Measured through the sound server (scripts/measure-stt): the clips used
# here stay under this word error rate.
MAX_WER = 0.6


def contains(haystack, needle):
    """Whether the samples of `needle` appear, sample-aligned, in `haystack`."""
    at = haystack.find(needle)
    while at >= 0 and at % 2:
        at = haystack.find(needle, at + 1)
    return at >= 0


class ThroughASoundServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.server = speech_clips.PrivateSoundServer(cls.folder.name)
        cls.server.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.folder.cleanup()

    def dictate(self, wav):
        heard = os.path.join(self.folder.name, "heard.wav")
        sidecar = subprocess.Popen([SIDECAR, "--record", heard], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True, env=self.server.env())
        first = json.loads(sidecar.stdout.readline())
        self.assertEqual(first, {"type": "status", "state": "listening"})
        subprocess.run(["paplay", "--device=dict_sink", wav], env=self.server.env(), check=True,
                       timeout=60)
        sidecar.stdin.write("stop\n")
        sidecar.stdin.close()
        lines = [first] + [json.loads(line) for line in sidecar.stdout]
        sidecar.stdout.close()
        self.assertEqual(sidecar.wait(timeout=120), 0)
        with open(heard, "rb") as f:
            captured = f.read()[44:]
        return lines, captured

    def test_clips_arrive_whole_and_are_recognised(self):
        for wav, reference in [speech_clips.clips()[1], speech_clips.clips()[9]]:
            with self.subTest(clip=os.path.basename(wav)):
                lines, captured = self.dictate(wav)
                with open(wav, "rb") as f:
                    clip = f.read()[44:]
                # The monitor delivers the clip's samples unchanged, after
                # some silence from before paplay started.
                self.assertTrue(contains(captured, clip), "the clip was not captured whole")
                self.assertEqual(lines[-1], {"type": "status", "state": "stopped"})
                self.assertEqual(lines[-2]["type"], "final")
                self.assertTrue(all(m["type"] == "partial" for m in lines[1:-2]), lines)
                wer = speech_clips.word_error_rate(reference, lines[-2]["text"])
                self.assertLessEqual(wer, MAX_WER, (reference, lines[-2]["text"]))

    def test_check_sees_the_server(self):
        done = subprocess.run([SIDECAR, "--check"], capture_output=True, text=True,
                              env=self.server.env(), timeout=60)
        self.assertEqual(json.loads(done.stdout), {"available": True, "reason": ""})


if __name__ == "__main__":
    SIDECAR = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
