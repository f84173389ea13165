"""The Windows program under Wine against the stand-in, driven through its real window as a person would.

Run by `./run e2e-windows`, inside a private session bus, with the unpacked ZIP's folder as its argument. Wine offers
no accessibility bus, so the window is driven with the mouse and the keyboard of the virtual display, texts and a
picture go in through the clipboard as a paste, and what the program did is read from its own files (the message
store and the operation log) and from the tray icon's tooltip as the shell holds it. The peer is the Linux client,
driven through its accessibility tree beside it. A failed step is named, with the last lines of the client's log and a
picture of the screen.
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
import threading
import time
from pathlib import Path

from driving import Client, StepFailed, end_processes, journey_ends_in, start_display, wait
from e2e import PICTURE, after, write_picture
from steps import Steps

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "build/e2e-windows"
STANDIN = ROOT / "build/test/bin/quorvia-standin"
WIDTH, HEIGHT = 1400, 900  # the Windows program's part of the screen; the Linux peer's window lies to its right
# The window opens at (10, 10) in logical pixels with a client area of 1280 by 720; the window manager draws no frame,
# so the client area lies there. Points below are in the client area.
ACCOUNT_FIELD, PASSWORD_FIELD, AGREEMENT, SIGN_IN = (640, 330), (640, 390), (451, 531), (640, 484)
# The list's first row is the conversation with the peer, under the pinned notice; the second is another.
REFRESH, FIRST_ROW, SECOND_ROW, COMPOSER = (438, 28), (180, 254), (180, 324), (790, 587)
MINE_TAB, SWITCH_ACCOUNT, CONFIRM_SIGN_OUT = (43, 370), (403, 567), (777, 401)
# The tray's menu opens with its top left corner at the point it is asked for; its second entry is "退出程序".
MENU_AT, EXIT_ENTRY = (700, 400), (757, 445)
EXIT_LIMIT = 3.0
IMAGE = 6  # the store's content type of a picture

TEXTS = [
    "你好，这是来自 Windows 客户端的消息",
    "✓ ✔ ★ ☎ ⚠ → ♥ ☑",
    "😀 ❤ ❤️ 🇨🇳 👨\u200d👩\u200d👧\u200d👦 👍🏽 👋🏿",
    "𠀀𠀁𪚥 e\u0301 a\u0308\u0323 مرحبا بالعالم שלום עולם \ue000\uf8ff",
    "一行很长的文字" * 60,
]


UNREAD = re.compile(r"Quorvia(?:（(\d+)条未读）)?")


def xdotool(*arguments):
    return subprocess.run(["xdotool", *map(str, arguments)], check=True, capture_output=True, text=True).stdout


class Stage:
    """The display, the Wine prefix, the stand-in and the unpacked program; all end with it."""

    def __init__(self, program_folder):
        self.folder = Path(tempfile.mkdtemp(prefix="quorvia-e2e-windows."))
        self.program = self.folder / "Quorvia"
        shutil.copytree(program_folder, self.program)
        self.processes = []
        self.standin = None
        self.client = None
        self.peer = None
        self.runs = 0

    def background(self, arguments, **options):
        process = subprocess.Popen(arguments, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def start(self):
        shutil.rmtree(OUT, ignore_errors=True)
        OUT.mkdir(parents=True)
        # Without a window manager, Wine waits two seconds for one to confirm each window that the program hides.
        start_display(self.background, 2 * WIDTH, HEIGHT,
                      ["openbox", "--config-file", str(Path(__file__).with_name("windows") / "window_manager.xml")])
        self.environment = dict(
            os.environ, WINEPREFIX=str(self.folder / "wine"), WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=", LC_ALL="C.UTF-8",
            QUORVIA_LOCAL_SETTINGS=str(self.folder / "settings.json"))
        # The first command makes the prefix. A crash ends the program at once rather than wait on a dialog.
        self.wine("reg", "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog", "/t", "REG_DWORD", "/d", "0")
        helpers = Path(__file__).with_name("windows")
        for helper in ("tray_menu", "tray_tip"):
            subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-O2", "-o", str(self.folder / f"{helper}.exe"),
                            str(helpers / f"{helper}.c"), "-luser32"], check=True)
        # Against the Qt of the ZIP, beside which it runs.
        prefix = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "quorvia/windows/prefix"
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-std=c++17", "-O1", "-w", "-o",
                        str(self.program / "text_faces.exe"), str(helpers / "text_faces.cpp"),
                        *(f"-I{prefix}/include{module}" for module in ("", "/QtCore", "/QtGui")), f"-L{prefix}/lib",
                        "-lQt6Gui", "-lQt6Core"], check=True)

        standin = self.background([str(STANDIN), self.environment["QUORVIA_LOCAL_SETTINGS"]], stdout=subprocess.PIPE,
                                  text=True)
        self.standin = standin
        lines = [standin.stdout.readline() for _ in range(4)]
        greeting = "".join(lines)
        accounts = re.findall(r"^(\S+): account (\S+) or \S+, password (\S+)$", greeting, re.M)
        if len(accounts) != 2:
            raise StepFailed("the stand-in did not list its accounts")
        self.accounts = accounts
        self.enterprise = re.search(r"Enterprise code: (\S+)", greeting).group(1)
        standin_log = open(OUT / "standin.log", "w", buffering=1)
        standin_log.write(greeting)
        threading.Thread(target=lambda: shutil.copyfileobj(standin.stdout, standin_log), daemon=True).start()

    def start_peer(self):
        """The Linux client beside the window, with a data folder of its own, at the right of the screen."""
        settings = json.loads(Path(self.environment["QUORVIA_LOCAL_SETTINGS"]).read_text())
        peer = self.folder / "peer"
        runtime = peer / "runtime"
        runtime.mkdir(parents=True, mode=0o700)
        for key, name in (("supportFolder", "support"), ("temporaryFolder", "temporary"),
                          ("documentsFolder", "documents")):
            settings[key] = str(peer / name)
        (peer / "settings.json").write_text(json.dumps(settings))
        environment = dict(os.environ, QUORVIA_LOCAL_SETTINGS=str(peer / "settings.json"),
                           XDG_RUNTIME_DIR=str(runtime), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                           ASAN_OPTIONS="detect_leaks=0")
        self.peer = Client("peer", environment, OUT)
        self.peer.attach(WIDTH)
        self.peer.sees("验证码登录", limit=30)
        return self.peer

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

        self.earlier_operations = len(self.operations())

        def window():
            # Wine's windows, not the Linux peer's, which has the same title.
            found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.client.pid),
                                    "--name", "^Quorvia"], capture_output=True, text=True).stdout.split()
            return found[0] if found else None

        self.window = wait("the program's window", window, 60)
        geometry = xdotool("getwindowgeometry", "--shell", self.window)
        self.origin = tuple(int(re.search(rf"^{axis}=(-?\d+)$", geometry, re.M).group(1)) for axis in "XY")
        return xdotool("getwindowname", self.window)

    def click(self, point):
        x, y = self.origin[0] + point[0], self.origin[1] + point[1]
        # A move that waits for the pointer to arrive waits in vain where the pointer already is.
        if re.findall(r"^[XY]=(\d+)$", xdotool("getmouselocation", "--shell"), re.M) == [str(x), str(y)]:
            xdotool("click", "1")
        else:
            xdotool("mousemove", "--sync", x, y, "click", "1")
        time.sleep(0.3)

    def rest_off_window(self):
        """Puts the pointer on the Windows program's part of the screen, below and right of its window."""
        x, y = WIDTH - 10, HEIGHT - 10
        if re.findall(r"^[XY]=(\d+)$", xdotool("getmouselocation", "--shell"), re.M) != [str(x), str(y)]:
            xdotool("mousemove", "--sync", x, y)

    def paste(self, text):
        """Types a text as a paste, which takes any character, and sends it with Enter."""
        subprocess.run(["xclip", "-selection", "clipboard"], input=text.encode(), check=True)
        self.click(COMPOSER)
        xdotool("key", "--clearmodifiers", "ctrl+v")
        time.sleep(0.5)
        xdotool("key", "Return")

    def paste_picture(self, path):
        """Pastes a picture into the composer, which sends it at once."""
        subprocess.run(["xclip", "-selection", "clipboard", "-t", "image/png", "-i", str(path)], check=True)
        self.click(COMPOSER)
        xdotool("key", "--clearmodifiers", "ctrl+v")

    def freeze_server(self):
        """Stops the stand-in where it is: its sockets stay open and nothing comes back, as from a server that hangs."""
        os.kill(self.standin.pid, signal.SIGSTOP)

    def thaw_server(self):
        if self.standin and self.standin.poll() is None:
            os.kill(self.standin.pid, signal.SIGCONT)

    def unread(self):
        """The unread count that the tray icon's tooltip tells, as the shell holds it; None while there is no icon."""
        result = subprocess.run(["wine", str(self.folder / "tray_tip.exe")], env=self.environment,
                                capture_output=True, timeout=60)
        for line in result.stdout.decode("utf-8", "replace").splitlines():
            if found := UNREAD.fullmatch(line.strip()):
                return int(found.group(1) or 0)
        return None

    def alive(self):
        return self.client is not None and self.client.poll() is None

    def program_processes(self):
        """The processes of the program in this Wine prefix, whatever else runs on the machine."""
        prefix = f"WINEPREFIX={self.environment['WINEPREFIX']}".encode()
        found = []
        for entry in Path("/proc").iterdir():
            try:
                if entry.name.isdigit() and b"quorvia.exe" in (entry / "cmdline").read_bytes() and \
                        prefix in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(entry.name)
            except OSError:  # gone meanwhile, or another user's
                pass
        return found

    def quit_from_tray(self):
        """Opens the tray icon's menu, chooses "退出程序" and answers the exit code once the process has ended."""
        self.wine(str(self.folder / "tray_menu.exe"), *map(str, MENU_AT))
        time.sleep(1)
        xdotool("mousemove", "--sync", *EXIT_ENTRY, "click", "1")
        return self.ended(time.monotonic(), "“退出程序”")

    def ended(self, since, cause):
        """The exit code, once the process has ended within the limit of what began at `since`."""
        try:
            code = self.client.wait(max(since + EXIT_LIMIT - time.monotonic(), 0) + 1)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the process did not end within {EXIT_LIMIT:.0f} s of {cause}")
        took = time.monotonic() - since
        if took > EXIT_LIMIT:
            raise StepFailed(f"the process took {took:.1f} s to end after {cause}")
        print(f"    the process ended with code {code} {took:.1f} s after {cause}", flush=True)
        if left := self.program_processes():
            raise StepFailed(f"processes of the program are still there: {left}")
        return code

    def stored_messages(self):
        """The messages in the program's store."""
        path = self.support / "kiv_chat_cache_v1.db"
        if not path.exists():
            return []
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True) as store:
            rows = store.execute("SELECT payload FROM chat_message_cache").fetchall()
        return [json.loads(payload) for (payload,) in rows]

    def delivered(self):
        """The stored messages that the server holds: one that failed to send is stored too, without the server's id."""
        return [message for message in self.stored_messages() if message.get("mid")]

    def stored_texts(self):
        return [message.get("c", "") for message in self.delivered()]

    def stored_copies(self, text):
        """The stored messages with that text, the server's copies and those that it has not taken alike."""
        return [message for message in self.stored_messages() if message.get("c") == text]

    def stored_pictures(self):
        """The server's ids of the stored pictures."""
        return {str(message["mid"]) for message in self.delivered() if message.get("ct") == IMAGE}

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
        if self.peer:
            self.peer.shoot(OUT)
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
        self.thaw_server()
        if self.peer:
            self.peer.stop()
        if self.alive():
            os.killpg(self.client.pid, signal.SIGKILL)
            self.client.wait()
        subprocess.run(["wineserver", "-k"], env=self.environment, capture_output=True)
        end_processes(self.processes)
        shutil.rmtree(self.folder, ignore_errors=True)


def journey(stage):
    (nick, login, password), (peer_nick, peer_login, peer_password) = stage.accounts
    # Pasted in the peer's window, so that a received message and the list's summary carry them.
    reply = f"收到 ✓ ★ → ♥ 😀 👍🏽 🇨🇳 𠀀 مرحبا שלום {os.getpid()}"
    picture = stage.folder / "sample.png"
    write_picture(picture, 240, 160)
    # Sent while the server hangs, just before the end of the session: the next start must find it.
    under_way = f"发送途中会话结束 {os.getpid()}"
    counts = {}
    sent_pictures = set()

    def start_program():
        title = stage.launch()
        # The first copy takes profile 1, whose title has no number: no lock was left by an earlier run.
        if not title.startswith("Quorvia\u200b"):
            raise StepFailed(f"the window's title is “{title}”, not that of the first profile")

    def sign_in(first):
        # The pointer rests off the window while the page settles into its layout: over the page, it would hold the
        # form in place when the row of earlier accounts comes, and the clicks below count on that row's room.
        stage.rest_off_window()
        time.sleep(3)
        if first:
            stage.click(ACCOUNT_FIELD)
            xdotool("type", "--delay", "30", login)
            stage.click(PASSWORD_FIELD)
            xdotool("type", "--delay", "30", password)
        # A remembered account comes with a row of earlier accounts, which moves the rest down.
        offset = 0 if first else 18
        stage.click((AGREEMENT[0], AGREEMENT[1] + offset))
        stage.click((SIGN_IN[0], SIGN_IN[1] + offset))
        wait("the home page", lambda: any(event.get("page") == "sessions"
                                          for event in stage.operations()[stage.earlier_operations:]), 60)
        time.sleep(1)
        stage.click(REFRESH)
        time.sleep(3)

    def unread_told():
        counts["signed in"] = wait("an unread count in the tray's tooltip", lambda: stage.unread(), 30)
        print(f"    the tooltip tells {counts['signed in']} unread", flush=True)

    def chats_opened():
        return sum(event.get("action") == "chat.open_peer_session" for event in stage.operations())

    def open_chat(row=FIRST_ROW, whose=peer_nick):
        before = chats_opened()
        stage.click(row)
        wait(f"the chat with {whose}", lambda: chats_opened() > before, 60)
        time.sleep(1)

    def count_falls(before, what):
        """The tooltip's count once it has fallen below what it was."""

        def fallen():
            count = stage.unread()
            return (count,) if count is not None and count < before else None

        (after,) = wait(f"the tooltip's count below {before} after {what}", fallen, 30)
        print(f"    the tooltip tells {after} unread", flush=True)
        return after

    def open_chat_first():
        open_chat()
        counts["read"] = count_falls(counts["signed in"], "the conversation was opened")

    def open_chat_again():
        open_chat()
        # What the restarted program shows, for a person to look at; what it holds is read from its store.
        subprocess.run(["import", "-window", "root", str(OUT / "restarted.png")], capture_output=True)

    def sign_in_peer():
        peer = stage.start_peer()
        peer.sign_in(stage.enterprise, peer_login, peer_password)
        peer.open_chat(nick)

    def send_texts():
        for text in TEXTS:
            stage.paste(text)
            wait(f"“{text[:20]}” in the store", lambda: text in stage.stored_texts(), 30)
            time.sleep(1)  # the bubble and the conversation's row are painted
            if not stage.alive():
                raise StepFailed(f"the program ended after “{text[:20]}”")
        stage.peer.sees(TEXTS[0], "list item", limit=20, exact=False)
        subprocess.run(["import", "-window", "root", str(OUT / "texts.png")], capture_output=True)

    def send_picture():
        # The conversation's history holds pictures of its own, so the one sent is told by its id.
        before = stage.stored_pictures()
        stage.paste_picture(picture)
        sent_pictures.update(wait("the picture in the store", lambda: stage.stored_pictures() - before, 30))
        wait("the picture in the peer's history", lambda: after(stage.peer, TEXTS[-1][:7], PICTURE), 20)

    def receive_reply():
        # Another conversation, itself unread, is opened, so that the reply arrives for one that is closed.
        open_chat(SECOND_ROW, "the second conversation")
        quiet = count_falls(counts["read"], "the second conversation was opened")
        composer = stage.peer.sees("输入消息", "text")
        stage.peer.activate()
        composer.queryComponent().grabFocus()
        subprocess.run(["xclip", "-selection", "clipboard"], input=reply.encode(), check=True)
        stage.peer.key("ctrl+v")
        wait("the reply in the peer's composer", lambda: composer.queryText().getText(0, -1) == reply, 10)
        stage.peer.key("Return")
        wait(f"the tooltip's count at {quiet + 1} after the reply", lambda: stage.unread() == quiet + 1, 30)
        print(f"    the tooltip tells {quiet + 1} unread after the reply", flush=True)
        subprocess.run(["import", "-window", "root", str(OUT / "reply.png")], capture_output=True)
        open_chat()
        wait("the reply in the store", lambda: reply in stage.stored_texts(), 30)
        if (read := count_falls(quiet + 1, "the conversation with the reply was opened")) != quiet:
            raise StepFailed(f"the tooltip tells {read} unread once the reply was read, not {quiet}")

    def quit_program():
        code = stage.quit_from_tray()
        if code != 0:
            raise StepFailed(f"the process ended with code {code}")

    def quit_with_the_reply_kept():
        quit_program()
        # The conversation list's snapshot, rewritten once the reply had been read, reached the preferences.
        preferences = (stage.support / "kiv_preferences_profile_1.json").read_text(errors="replace")
        if json.dumps(reply, ensure_ascii=False)[1:-1] not in preferences and json.dumps(reply)[1:-1] not in \
                preferences:
            raise StepFailed("the preferences do not hold the conversation list with the reply")

    def sign_out():
        stage.click(MINE_TAB)
        time.sleep(2)
        stage.click(SWITCH_ACCOUNT)
        time.sleep(1)
        before = len(stage.operations())
        stage.click(CONFIRM_SIGN_OUT)
        wait("the sign-in page", lambda: any(event.get("page") == "login" for event in stage.operations()[before:]), 30)
        time.sleep(1)

    def end_the_session():
        """Windows asks every program to end with the user's session, and ends its process once it has answered.
        A text goes out just before, to a server that does not answer, so that it is still under way at the end."""
        open_chat()
        stage.freeze_server()
        try:
            stage.paste(under_way)
            time.sleep(1)  # the bubble is painted as sending
            subprocess.run(["import", "-window", "root", str(OUT / "under-way.png")], capture_output=True)
            ending = time.monotonic()
            stage.wine("wineboot", "--end-session")
            # Its code is the system's, which ended it.
            stage.ended(ending, "the beginning of the session's end")
        finally:
            stage.thaw_server()

    def under_way_kept():
        """The text under way at the end is stored once: as the server's copy, or as failed under its client id, which
        the conversation shows with its retry until the server's copy takes its place."""
        copies = stage.stored_copies(under_way)
        if not copies:
            raise StepFailed("the store lost the text that was under way at the end of the session")
        if len(copies) > 1:
            raise StepFailed(f"the store holds the text under way {len(copies)} times")
        (copy,) = copies
        if not copy.get("mid") and not (copy.get("localId") and copy.get("failed") and not copy.get("sending")):
            raise StepFailed(f"the text under way is stored neither as the server’s copy nor as failed: {copy}")
        kept = "as the server’s copy" if copy.get("mid") else "as failed, under its client id"
        print(f"    the text under way is stored {kept}", flush=True)

    def everything_kept():
        missing = [text[:20] for text in [*TEXTS, reply] if text not in stage.stored_texts()]
        if missing:
            raise StepFailed(f"the store lost {missing}")
        if not sent_pictures <= stage.stored_pictures():
            raise StepFailed("the store lost the picture")
        if not (stage.support / "kiv_preferences_profile_1.json").exists():
            raise StepFailed("the preferences were not written")

    def under_way_shown():
        """Signed in again, the conversation shows the text once: failed with its retry, or, once the history has
        brought the server's copy, delivered in its place."""
        open_chat()
        time.sleep(3)  # the first page of the history has come
        subprocess.run(["import", "-window", "root", str(OUT / "under-way-restarted.png")], capture_output=True)
        under_way_kept()

    def lay_out_texts():
        result = subprocess.run(["wine", str(stage.program / "text_faces.exe")], env=stage.environment,
                                capture_output=True, text=True, timeout=120)
        for line in result.stdout.strip().splitlines():
            print(f"    {line}", flush=True)
        if result.returncode != 0:
            fault = re.search(r"^Unhandled exception: .*$", result.stdout, re.M)
            raise StepFailed(f"laying out the texts ended with code {result.returncode:#x}"
                             f"{': ' + fault.group(0) if fault else ''}")

    step("lay out and paint every kind of text", lay_out_texts)
    step("start the program", start_program)
    step("sign in", lambda: sign_in(True))
    step("read the unread count in the tray", unread_told)
    step("sign in the Linux peer", sign_in_peer)
    step("open the conversation", open_chat_first)
    step("send the texts", send_texts)
    step("send a picture", send_picture)
    step("receive a reply", receive_reply)
    step("quit from the tray", quit_with_the_reply_kept)
    step("start again", start_program)
    step("sign in again", lambda: sign_in(False))
    step("open the conversation again", open_chat_again)
    step("find everything sent and received", everything_kept)
    step("sign out", sign_out)
    step("quit from the tray after signing out", quit_program)
    step("start a third time", start_program)
    step("sign in a third time", lambda: sign_in(False))
    step("end the Windows session", end_the_session)
    # What had been written is all there, and no lock is left, though the process was ended from outside.
    step("start after the end of the session", start_program)
    step("find everything again", everything_kept)
    step("find the text under way at the end of the session", under_way_kept)
    step("sign in a fourth time", lambda: sign_in(False))
    step("find the text under way in its conversation", under_way_shown)
    step("sign out again", sign_out)
    step("quit from the tray at the sign-in page", quit_program)


step = Steps("e2e-windows")


def main():
    journey_ends_in(600)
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
