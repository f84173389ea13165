"""The Windows program under Wine against the stand-in, driven through its real window as a person would.

Run by `./run e2e-windows` with the unpacked ZIP's folder as its argument. Wine offers no accessibility bus, so the
window is driven with the mouse and the keyboard of the virtual display, texts go in through the clipboard as a paste,
and what the program did is read from its own files: the message store and the operation log. A failed step is named,
with the last lines of the client's log and a picture of the screen.
"""

import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from steps import Steps

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "build/e2e-windows"
STANDIN = ROOT / "build/test/bin/quorvia-standin"
WIDTH, HEIGHT = 1400, 900
# The window opens at (10, 10) in logical pixels with a client area of 1280 by 720; without a window manager, Wine
# puts the client area there. Points below are in the client area.
ACCOUNT_FIELD, PASSWORD_FIELD, AGREEMENT, SIGN_IN = (640, 330), (640, 390), (451, 531), (640, 484)
REFRESH, FIRST_ROW, COMPOSER = (438, 28), (180, 254), (790, 587)
# The tray's menu opens with its top left corner at the point it is asked for; its second entry is "退出程序".
MENU_AT, EXIT_ENTRY = (700, 400), (757, 445)
EXIT_LIMIT = 3.0

TEXTS = [
    "你好，这是来自 Windows 客户端的消息",
    "✓ ✔ ★ ☎ ⚠ → ♥ ☑",
    "😀 ❤ ❤️ 🇨🇳 👨\u200d👩\u200d👧\u200d👦 👍🏽 👋🏿",
    "𠀀𠀁𪚥 e\u0301 a\u0308\u0323 مرحبا بالعالم שלום עולם \ue000\uf8ff",
    "一行很长的文字" * 60,
]


class StepFailed(Exception):
    pass


DEADLINE = time.monotonic() + 600


def wait(what, probe, limit=15.0, pause=0.2):
    end = min(time.monotonic() + limit, DEADLINE)
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > end:
            raise StepFailed(f"{what} did not come within {limit:.0f} s")
        time.sleep(pause)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *map(str, arguments)], check=True, capture_output=True, text=True).stdout


class Stage:
    """The display, the Wine prefix, the stand-in and the unpacked program; all end with it."""

    def __init__(self, program_folder):
        self.folder = Path(tempfile.mkdtemp(prefix="quorvia-e2e-windows."))
        self.program = self.folder / "Quorvia"
        shutil.copytree(program_folder, self.program)
        self.processes = []
        self.client = None
        self.runs = 0

    def background(self, arguments, **options):
        process = subprocess.Popen(arguments, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def start(self):
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)
        read, write = os.pipe()
        self.background(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                        pass_fds=[write], stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            raise StepFailed("Xvfb did not start")
        self.environment = dict(
            os.environ, DISPLAY=f":{number}", WINEPREFIX=str(self.folder / "wine"), WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=", LC_ALL="C.UTF-8",
            QUORVIA_LOCAL_SETTINGS=str(self.folder / "settings.json"))
        os.environ["DISPLAY"] = self.environment["DISPLAY"]
        # Without a window manager, Wine waits two seconds for one to confirm each window that the program hides.
        self.background(["openbox", "--config-file", str(Path(__file__).with_name("windows") / "window_manager.xml")],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait("the window manager",
             lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                    text=True).stdout.count("window id"), 10)
        # The first command makes the prefix. A crash ends the program at once rather than wait on a dialog.
        self.wine("reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0")
        helpers = Path(__file__).with_name("windows")
        subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-O2", "-o", str(self.folder / "tray_menu.exe"),
                        str(helpers / "tray_menu.c"), "-luser32"], check=True)
        # Against the Qt of the ZIP, beside which it runs.
        prefix = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "quorvia/windows/prefix"
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-std=c++17", "-O1", "-w", "-o",
                        str(self.program / "text_faces.exe"), str(helpers / "text_faces.cpp"),
                        *(f"-I{prefix}/include{module}" for module in ("", "/QtCore", "/QtGui")), f"-L{prefix}/lib",
                        "-lQt6Gui", "-lQt6Core"], check=True)

        standin = self.background([str(STANDIN), self.environment["QUORVIA_LOCAL_SETTINGS"]], stdout=subprocess.PIPE,
                                  text=True)
        lines = [standin.stdout.readline() for _ in range(4)]
        greeting = "".join(lines)
        accounts = re.findall(r"^(\S+): account (\S+) or \S+, password (\S+)$", greeting, re.M)
        if len(accounts) != 2:
            raise StepFailed("the stand-in did not list its accounts")
        self.accounts = accounts
        self.standin_log = open(OUT / "standin.log", "w")
        self.standin_log.write(greeting)
        self.background(["cat"], stdin=standin.stdout, stdout=self.standin_log)

    def wine(self, *arguments):
        subprocess.run(["wine", *arguments], env=self.environment, check=True, capture_output=True, timeout=300)

    @property
    def support(self):
        return self.folder / "support"

    def launch(self):
        self.runs += 1
        log = open(OUT / f"client-{self.runs}.log", "wb")
        self.client = subprocess.Popen(["wine", str(self.program / "quorvia.exe")], env=self.environment, stdout=log,
                                       stderr=subprocess.STDOUT, cwd=self.folder, start_new_session=True)

        def window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorvia"], capture_output=True,
                                   text=True).stdout.split()
            return found[0] if found else None

        self.window = wait("the program's window", window, 60)
        geometry = xdotool("getwindowgeometry", "--shell", self.window)
        self.origin = tuple(int(re.search(rf"^{axis}=(-?\d+)$", geometry, re.M).group(1)) for axis in "XY")
        return xdotool("getwindowname", self.window)

    def click(self, point):
        x, y = point
        xdotool("mousemove", "--sync", self.origin[0] + x, self.origin[1] + y, "click", "1")
        time.sleep(0.3)

    def paste(self, text):
        """Types a text as a paste, which takes any character, and sends it with Enter."""
        subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode(), check=True)
        self.click(COMPOSER)
        xdotool("key", "--clearmodifiers", "ctrl+v")
        time.sleep(0.5)
        xdotool("key", "Return")

    def alive(self):
        return self.client is not None and self.client.poll() is None

    def quit_from_tray(self):
        """Opens the tray icon's menu, chooses "退出程序" and answers the exit code once the process has ended."""
        self.wine(str(self.folder / "tray_menu.exe"), *map(str, MENU_AT))
        time.sleep(1)
        xdotool("mousemove", "--sync", *EXIT_ENTRY, "click", "1")
        chosen = time.monotonic()
        try:
            code = self.client.wait(EXIT_LIMIT + 1)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the process did not end within {EXIT_LIMIT:.0f} s of “退出程序”")
        if time.monotonic() - chosen > EXIT_LIMIT:
            raise StepFailed(f"the process took {time.monotonic() - chosen:.1f} s to end")
        return code

    def stored_texts(self):
        """The texts of the messages in the program's store."""
        path = self.support / "kiv_chat_cache_v1.db"
        if not path.exists():
            return []
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as store:
            rows = store.execute("SELECT payload FROM chat_message_cache").fetchall()
        return [json.loads(payload).get("c", "") for (payload,) in rows]

    def operations(self):
        path = self.support / "quorvia-operation.jsonl"
        events = []
        for line in path.read_text(errors="replace").splitlines() if path.exists() else []:
            try:
                events.append(json.loads(line))
            except ValueError:  # the line that is being written
                pass
        return events

    def report(self):
        subprocess.run(["import", "-window", "root", str(OUT / "screen.png")], capture_output=True)
        for line in (self.support / "quorvia-operation.jsonl").read_text(errors="replace").splitlines()[-15:] \
                if (self.support / "quorvia-operation.jsonl").exists() else []:
            print(f"    {line[:300]}")
        for record in (self.folder / "temporary").glob("quorvia-native-crash-*.jsonl"):
            print(f"    crash: {record.read_text(errors='replace')[:600]}")
        log = OUT / f"client-{self.runs}.log"
        if log.exists():
            for line in log.read_text(errors="replace").splitlines()[-15:]:
                print(f"    {line[:300]}")

    def stop(self):
        if self.alive():
            os.killpg(self.client.pid, signal.SIGKILL)
            self.client.wait()
        subprocess.run(["wineserver", "-k"], env=self.environment, capture_output=True)
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def journey(stage):
    (_, login, password), (peer, _, _) = stage.accounts

    def start_program():
        title = stage.launch()
        # The first copy takes profile 1, whose title has no number: no lock was left by an earlier run.
        if not title.startswith("Quorvia\u200b"):
            raise StepFailed(f"the window's title is “{title}”, not that of the first profile")

    def sign_in(first):
        time.sleep(3)  # the page settles into its layout
        if first:
            stage.click(ACCOUNT_FIELD)
            xdotool("type", "--delay", "30", login)
            stage.click(PASSWORD_FIELD)
            xdotool("type", "--delay", "30", password)
        # A remembered account comes with a row of earlier accounts, which moves the rest down.
        offset = 0 if first else 18
        stage.click((AGREEMENT[0], AGREEMENT[1] + offset))
        stage.click((SIGN_IN[0], SIGN_IN[1] + offset))
        wait("the home page", lambda: any(event.get("page") == "sessions" for event in stage.operations()), 60)
        time.sleep(1)
        stage.click(REFRESH)
        time.sleep(3)

    def chats_opened():
        return sum(event.get("action") == "chat.open_peer_session" for event in stage.operations())

    def open_chat():
        before = chats_opened()
        stage.click(FIRST_ROW)
        wait(f"the chat with {peer}", lambda: chats_opened() > before, 60)
        time.sleep(1)

    def send_texts():
        for text in TEXTS:
            stage.paste(text)
            wait(f"“{text[:20]}” in the store", lambda: text in stage.stored_texts(), 15)
            time.sleep(1)  # the bubble and the conversation's row are painted
            if not stage.alive():
                raise StepFailed(f"the program ended after “{text[:20]}”")
        subprocess.run(["import", "-window", "root", str(OUT / "texts.png")], capture_output=True)

    def quit_program():
        code = stage.quit_from_tray()
        if code != 0:
            raise StepFailed(f"the process ended with code {code}")

    def texts_kept():
        missing = [text[:20] for text in TEXTS if text not in stage.stored_texts()]
        if missing:
            raise StepFailed(f"the store lost {missing}")
        if not (stage.support / "kiv_preferences_profile_1.json").exists():
            raise StepFailed("the preferences were not written")

    def lay_out_texts():
        result = subprocess.run(["wine", str(stage.program / "text_faces.exe")], env=stage.environment,
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            fault = re.search(r"^Unhandled exception: .*$", result.stdout, re.M)
            raise StepFailed(f"laying out the texts ended with code {result.returncode:#x}"
                             f"{': ' + fault.group(0) if fault else ''}")
        for line in result.stdout.strip().splitlines():
            print(f"    {line}", flush=True)

    step("lay out and paint every kind of text", lay_out_texts)
    step("start the program", start_program)
    step("sign in", lambda: sign_in(True))
    step("open the conversation", open_chat)
    step("send the texts", send_texts)
    step("quit from the tray", quit_program)
    step("start again", start_program)
    step("sign in again", lambda: sign_in(False))
    step("open the conversation again", open_chat)
    step("find every text sent", texts_kept)
    step("quit from the tray again", quit_program)


step = Steps("e2e-windows")


def main():
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    stage = Stage(Path(sys.argv[1]))
    started = time.monotonic()
    try:
        stage.start()
        journey(stage)
        print(f"e2e-windows: passed in {time.monotonic() - started:.0f} s")
        return 0
    except Exception as failure:
        print(f"e2e-windows: step “{step.current}” failed: {failure}")
        print("e2e-windows: the client's last records and output:")
        stage.report()
        print(f"e2e-windows: a picture of the screen and the logs are in {OUT}")
        return 1
    finally:
        stage.stop()


if __name__ == "__main__":
    sys.exit(main())
