"""Human-speech test clips from Debian's pocketsphinx-testdata, with their
reference transcripts, and the word error rate the speech tests and the
measuring script share."""

import os

TESTDATA = "/usr/share/pocketsphinx/test/data"


def _transcripts(folder, names_file=None):
    clips = []
    with open(os.path.join(TESTDATA, folder, names_file or "transcription")) as lines:
        for line in lines:
            words = line.split()
            if not words:
                continue
            name = words[-1].strip("()")
            reference = [w for w in words[:-1] if w not in ("<s>", "</s>")]
            clips.append((os.path.join(TESTDATA, folder, name + ".wav"), " ".join(reference)))
    return clips


def clips():
    """[(wav path, reference text)]: read prose (librivox) and short phrases (cards)."""
    return _transcripts("librivox") + _transcripts("cards", "cards.transcription")


def word_error_rate(reference, hypothesis):
    """Word-level Levenshtein distance divided by the reference's word count."""
    ref, hyp = reference.split(), hypothesis.split()
    row = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        previous, row[0] = row[0], i
        for j, h in enumerate(hyp, 1):
            current = min(row[j] + 1, row[j - 1] + 1, previous + (r != h))
            previous, row[j] = row[j], current
    return row[len(hyp)] / max(1, len(ref))


class PrivateSoundServer:
    """A PulseAudio daemon of our own: a 16 kHz mono null sink without rewinds,
    its monitor as the default source, anonymous access on a private socket."""

    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "native")
        self.process = None

    def start(self):
        import subprocess, time
        home, run = os.path.join(self.folder, "home"), os.path.join(self.folder, "run")
        os.makedirs(home, exist_ok=True)
        os.makedirs(run, mode=0o700, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=run)
        env.pop("PULSE_SERVER", None)
        self.log = open(os.path.join(self.folder, "log"), "wb")
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disable-shm=yes",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + self.socket,
             "--load=module-null-sink sink_name=dict_sink rate=16000 channels=1 norewinds=1"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, env=env)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if subprocess.run(["pactl", "set-default-source", "dict_sink.monitor"],
                              env=self.env(), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("the private sound server did not start")

    def env(self, base=None):
        env = dict(base or os.environ)
        env["PULSE_SERVER"] = "unix:" + self.socket
        return env

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(timeout=10)
            self.log.close()
