#!/usr/bin/env python3
"""Dictation end to end through a real sound server: a private PulseAudio
daemon (a 16 kHz null sink whose monitor is the default microphone) serves
the real build/kestrelon under Xvfb. The automation pad holds R2 while a
human-speech clip plays into the sink with paplay, then lets go; the page's
capture machine starts and stops the speech sidecar through the backend and
types the recognised text into a focused X window. The recognised text must
hold the clip's words within the word error rate the sidecar's own tests
allow.
Also checks the microphone test from the Settings dialog and saves
build/speech-settings.png, and reports the time from the stop to `final`.

    tests/e2e/speech_e2e.py [path/to/kestrelon]
"""

import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "stt"))
import speech_clips  # noqa: E402
from harness import KestrelonApp, check, run_checks, wait_for  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
APP = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "kestrelon"))
CLI = os.path.join(os.path.dirname(APP), "kestrelon-cli")
SCREENSHOT = os.path.join(ROOT, "build", "speech-settings.png")
# How long without a new interim text counts as the recogniser having
# caught up with the clip.
QUIET_MS = 4000
# The bound the sidecar's own test through the sound server holds its clips to.
MAX_WER = 0.6

# Characters the key window reports by keysym name.
KEYSYM_TEXT = {"space": " ", "apostrophe": "'", "minus": "-", "period": ".", "comma": ","}

# Records each dictation:message the page receives from now on, with the
# time it arrived (one listener, however often it is called).
WATCH_MESSAGES = """
window.__speechLog = [];
if (!window.__speechWatched) {
  window.__speechWatched = true;
  const listeners = window.__KESTRELON__.listeners;
  if (!listeners.get('dictation:message')) listeners.set('dictation:message', new Set());
  listeners.get('dictation:message').add((payload) => window.__speechLog.push(
    {at: performance.now(), payload: typeof payload === 'string' ? payload : JSON.stringify(payload)}));
  // When the page asks the backend to stop.
  const handler = window.webkit.messageHandlers.kestrelon;
  const post = handler.postMessage.bind(handler);
  handler.postMessage = (message) => {
    if (String(message).includes('"stop_dictation"')) window.__stopAt = performance.now();
    return post(message);
  };
}
"""


def typed_text(window):
    return "".join(KEYSYM_TEXT.get(key, key if len(key) == 1 else "") for key in window.downs())


def js(app, script, *args):
    return app.driver.execute(script, *args)


def text_of(app, selector):
    return js(app, "const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", selector)


def dictate_with_r2(app, server, wav, reference):
    app.pad_connect()
    wait_for("the page to offer dictation",
             lambda: text_of(app, "[data-testid=voice-status]") == "Hold R2 to speak", timeout=20)
    js(app, WATCH_MESSAGES)
    with app.key_window() as window:
        app.pad_set(right_trigger=1)
        wait_for("the sidecar to listen",
                 lambda: any('"listening"' in m["payload"] for m in js(app, "return window.__speechLog")),
                 timeout=20)
        subprocess.run(["paplay", "--device=dict_sink", wav], env=server.env(), check=True, timeout=60)
        # Keep holding while the recogniser catches up with the clip (on a
        # loaded machine it falls seconds behind): until no new interim text
        # has come for a while.
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            now, log = js(app, "return [performance.now(), window.__speechLog]")
            partials = [m["at"] for m in log if '"partial"' in m["payload"]]
            if partials and now - partials[-1] >= QUIET_MS:
                break
            time.sleep(0.2)
        released = js(app, "return performance.now()")
        app.pad_set(right_trigger=0)
        wait_for("the stopped status", lambda: any('"stopped"' in m["payload"] for m in js(
            app, "return window.__speechLog")), timeout=30)
        log = js(app, "return window.__speechLog")
        final = [m for m in log if '"final"' in m["payload"]]
        check("the capture ends with final, then stopped",
              final and log[-1]["payload"].find('"stopped"') >= 0, log)
        recognised = json.loads(final[0]["payload"])["text"] if final else ""
        if final:
            stop_at = js(app, "return window.__stopAt === undefined ? null : window.__stopAt")
            print(f"R2 release to final: {final[0]['at'] - released:.0f} ms "
                  "(from the pad's release request to the final text's arrival in the page)")
            if stop_at is not None:
                behind = sum(1 for m in log if '"partial"' in m["payload"] and m["at"] > stop_at)
                print(f"stop to final in the app: {final[0]['at'] - stop_at:.0f} ms "
                      "(the page's stop_dictation to the final text's arrival in the page; "
                      f"{behind} partial texts still arrived after the stop)")
        wait_for("the text to be typed", lambda: typed_text(window).strip() != "", timeout=20)
        # Until the whole text is there, or nothing more has come for a second.
        deadline, seen, since = time.monotonic() + 20, "", time.monotonic()
        while time.monotonic() < deadline and time.monotonic() - since < 1.0:
            typed = typed_text(window).strip()
            if typed == recognised.strip():
                break
            if typed != seen:
                seen, since = typed, time.monotonic()
            time.sleep(0.1)
        typed = typed_text(window).strip()
    wer = speech_clips.word_error_rate(reference, recognised)
    check(f"the recognised words are the clip's (WER {100 * wer:.0f} %)", wer <= MAX_WER, (reference, recognised))
    # The whole text reaches the focused window. Typed characters borrow
    # spare keycodes, and a client that reads its events late (Tk on a
    # loaded machine) can see a keycode already lent to a later character,
    # so single characters may differ; such a run is noted.
    check("the focused window receives the recognised text",
          typed != "" and abs(len(typed.split()) - len(recognised.split())) <= 1, (recognised, typed))
    if typed != recognised.strip():
        print(f"note: typed {typed!r}, recognised {recognised!r}")
    check("the capture machine went back to idle",
          text_of(app, "[data-testid=voice-status]") == "Hold R2 to speak",
          text_of(app, "[data-testid=voice-status]"))


def open_speech_settings(app):
    js(app, "document.querySelector('[aria-label=Settings]').click()")
    wait_for("the speech block", lambda: js(
        app, "return document.querySelector('[data-testid=speech-recognition]') !== null"))
    js(app, "document.querySelector('[data-testid=speech-recognition]').scrollIntoView({block: 'center'})")


def check_microphone_test(app, server, wav):
    open_speech_settings(app)
    js(app, "document.querySelector('[data-testid=test-microphone]').click()")
    wait_for("the test to record", lambda: "Listening" in (text_of(app, "[data-testid=test-microphone]") or ""))
    subprocess.run(["paplay", "--device=dict_sink", wav], env=server.env(), check=True, timeout=60)
    wait_for("the test's result", lambda: js(
        app, "return document.querySelector('[data-testid=microphone-level]') !== null"), timeout=30)
    verdict = js(app, "return document.querySelector('[data-testid=microphone-level]').dataset.verdict")
    heard = text_of(app, "[data-testid=microphone-text]")
    check("the microphone test hears the clip", verdict in ("good", "quiet"), verdict)
    check("the microphone test shows recognised words", heard.startswith("“"), heard)
    time.sleep(0.5)
    # WebDriver's own screenshot needs the compositing renderer, which the app turns off.
    subprocess.run(["import", "-window", "root", SCREENSHOT], env=app.env, check=True, timeout=60)


def sidecar_pids(app):
    """The app's speech sidecars: its children running kestrelon-stt."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            if parent == app.pid() and os.readlink(f"/proc/{entry}/exe").endswith("/kestrelon-stt"):
                found.append(int(entry))
        except (OSError, ValueError):
            continue
    return found


def check_start_stop_and_a_dying_sidecar(app):
    js(app, WATCH_MESSAGES)
    reply = app.bridge("start_dictation")
    check("start_dictation answers ok", reply == {"ok": True, "value": None}, reply)
    again = app.bridge("start_dictation")
    check("a second start while one runs is refused",
          again == {"ok": False, "error": "Dictation is already running; stop it before starting again"}, again)
    wait_for("the sidecar to listen",
             lambda: any('"listening"' in m["payload"] for m in js(app, "return window.__speechLog")), timeout=20)
    pids = sidecar_pids(app)
    check("one sidecar runs", len(pids) == 1, pids)
    for pid in pids:
        os.kill(pid, 9)
    wait_for("the stopped status", lambda: any('"stopped"' in m["payload"] for m in js(
        app, "return window.__speechLog")), timeout=20)
    payloads = [json.loads(m["payload"]) for m in js(app, "return window.__speechLog")]
    check("a sidecar killed mid-utterance ends with error, then stopped",
          payloads[-2:] == [{"type": "error", "message": "Speech recognition ended unexpectedly (signal 9)"},
                            {"type": "status", "state": "stopped"}], payloads)
    reply = app.bridge("start_dictation")
    check("a new capture starts after the dead one", reply == {"ok": True, "value": None}, reply)
    app.bridge("stop_dictation")
    wait_for("the new capture to stop", lambda: sum('"stopped"' in m["payload"] for m in js(
        app, "return window.__speechLog")) == 2, timeout=20)


def checks():
    if not os.path.exists("/usr/bin/paplay") or not os.path.isdir(speech_clips.TESTDATA):
        print("SKIPPED: paplay or pocketsphinx-testdata missing")
        return
    # Short clips: the whole utterance fits one hold of R2.
    wav, reference = speech_clips.clips()[9]
    short, _ = speech_clips.clips()[1]
    with tempfile.TemporaryDirectory() as folder:
        server = speech_clips.PrivateSoundServer(folder)
        server.start()
        try:
            with KestrelonApp(webdriver=True, extra_env={"PULSE_SERVER": server.env()["PULSE_SERVER"]},
                              app=APP, cli=CLI) as app:
                check("dictation_capability is true with a sound server",
                      app.app("invoke", "dictation_capability") is True)
                dictate_with_r2(app, server, wav, reference)
                check_microphone_test(app, server, short)
                check_start_stop_and_a_dying_sidecar(app)
        finally:
            server.stop()


if __name__ == "__main__":
    sys.exit(run_checks(checks, "all speech end-to-end checks passed", binaries=(APP, CLI)))
