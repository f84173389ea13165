"""Two copies of the real client against the stand-in, driven as a person would, through the accessibility bus.

Run by `./run e2e [SCENARIO...]` inside a private session bus; without a name every scenario runs, each against a
stand-in of its own. In "chat" both copies sign in, exchange a text and a picture, call each other and hang up, and
leave through their own exit. In "approval" the second copy signs in as the first's user on a new device, and the
first lets it in from its prompt; in "approval-again" the second signs in anew while the prompt shows, and the
prompt follows its new request. A failed step is named, and the windows are saved as pictures.
"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib
from pathlib import Path

from driving import Client, StepFailed, end_processes, journey_ends_in, start_display, wait, walk
from steps import Steps

ROOT = Path(__file__).resolve().parents[2]
BIN = ROOT / "build/test/bin"
OUT = ROOT / "build/e2e"
LOGS = ("first.log", "second.log", "again.log", "standin.log")
WIDTH, HEIGHT = 1300, 760  # room for one window; the screen holds two side by side


# The name field of Qt's file dialog, translated and not.
FILE_NAME_FIELDS = ("文件名称(N)：", "File name:")


class Stage:
    """The display, the window manager, the stand-in and the two copies; all end with it."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="quorvia-e2e."))
        self.processes = []
        self.clients = []

    def background(self, arguments, **options):
        process = subprocess.Popen(arguments, start_new_session=True, **options)
        self.processes.append(process)
        return process

    def start(self):
        for stale in [*OUT.glob("*.png"), *OUT.glob("*.txt"), *(OUT / name for name in LOGS)]:
            stale.unlink(missing_ok=True)
        start_display(self.background, 2 * WIDTH, HEIGHT, ["openbox"])

        runtime = self.folder / "runtime"
        runtime.mkdir(mode=0o700)
        self.environment = dict(os.environ, QUORVIA_LOCAL_SETTINGS=str(self.folder / "settings.json"),
                                XDG_RUNTIME_DIR=str(runtime), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                QT_QPA_PLATFORM="xcb", ASAN_OPTIONS="detect_leaks=1")
        standin = self.background([str(BIN / "quorvia-standin"), self.environment["QUORVIA_LOCAL_SETTINGS"]],
                                  stdout=subprocess.PIPE, text=True)
        lines = []
        while len(lines) < 4:
            line = standin.stdout.readline()
            if not line:
                raise StepFailed("the stand-in ended before it listed its accounts")
            lines.append(line)
        greeting = "".join(lines)
        self.enterprise = re.search(r"Enterprise code: (\S+)", greeting).group(1)
        self.accounts = re.findall(r"^(\S+): account (\S+) or \S+, password (\S+)$", greeting, re.M)
        # The rest, such as SMS codes, goes to its log, which also keeps the pipe from filling.
        log = open(self.folder / "standin.log", "w", buffering=1)
        log.write(greeting)
        threading.Thread(target=lambda: shutil.copyfileobj(standin.stdout, log), daemon=True).start()

        # One after the other, so that the first takes the first profile.
        return [self.add_client("first", 0), self.add_client("second", WIDTH)]

    def add_client(self, label, x):
        """A further copy, on the lowest profile that no running copy holds, with its window at x."""
        client = Client(label, self.environment, self.folder)
        self.clients.append(client)
        client.attach(x)
        client.sees("验证码登录", limit=30)
        return client

    def shoot(self):
        OUT.mkdir(parents=True, exist_ok=True)
        # Where every window lies, and which are the copies', for a window that covers another.
        windows = [subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout]
        for client in self.clients:
            found = subprocess.run(["xdotool", "search", "--pid", str(client.process.pid)], capture_output=True,
                                   text=True).stdout.split()
            windows.append(f"the {client.label} copy's windows: {' '.join(found)}, driven: {client.window}\n")
            client.shoot(OUT)
        (OUT / "windows.txt").write_text("".join(windows))
        for name in LOGS:
            if (self.folder / name).exists():
                shutil.copy(self.folder / name, OUT / name)

    def stop(self):
        for client in self.clients:
            client.stop()
        end_processes(self.processes)
        shutil.rmtree(self.folder, ignore_errors=True)


def write_picture(path, width, height):
    """A PNG of a green to yellow gradient."""
    rows = b"".join(b"\0" + bytes((47 + 196 * y // height, 158 + 53 * y // height, 114 - 7 * y // height)) * width
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
                     chunk(b"IEND", b""))


PICTURE = re.compile(r"\d\d:\d\d 图片\b.*")
CALL_RECORD = re.compile(r"\d\d:\d\d 语音通话结束.*")


def after(client, text, pattern):
    """Whether the chat's history shows a row matching the pattern after the one with the text."""
    history = client.find("聊天记录", "list")
    names = [history.getChildAtIndex(i).name for i in range(history.childCount)] if history else []
    mine = [i for i, name in enumerate(names) if text in name]
    return bool(mine) and any(pattern.fullmatch(name) for name in names[mine[-1] + 1:])


def journey(stage, first, second):
    (first_nick, first_login, first_password), (second_nick, second_login, second_password) = stage.accounts
    picture = stage.folder / "sample.png"
    write_picture(picture, 240, 160)
    text = f"Hello from the first window, {os.getpid()}"

    step("sign in the first", lambda: first.sign_in(stage.enterprise, first_login, first_password))
    step("sign in the second", lambda: second.sign_in(stage.enterprise, second_login, second_password))
    step("open the first's chat", lambda: first.open_chat(second_nick))
    step("open the second's chat", lambda: second.open_chat(first_nick))

    def send_text():
        first.type("输入消息", text)
        first.key("Return")
        second.sees(text, "list item", limit=20, exact=False)

    step("send a text", send_text)

    def send_picture():
        second.press("发送图片")
        # Qt's own file dialog, in a window of its own that has the focus; in Chinese where Qt's translations are
        # installed, as `./run` does
        field = wait(
            "the file dialog's name field in the second window",
            lambda: next((name for name in FILE_NAME_FIELDS if second.find(name, "text")), None),
        )
        second.type(field, str(picture), "text", activate=False)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        wait("the picture in the first window's history", lambda: after(first, text, PICTURE), 20)

    step("send a picture", send_picture)

    def call():
        first.press("语音通话")
        if first.find("去开启权限"):  # a system that asks for the microphone first
            first.press("去开启权限")
            first.press("语音通话")
        first.sees("正在呼叫 · 语音通话")
        second.sees("语音来电", limit=20)
        second.press("接听")
        for client in (first, second):
            client.sees("通话中 · ", "filler", limit=20, exact=False)
        first.sees("通话中 · 00:01", "filler", limit=5)  # the call runs

    step("call", call)

    def hang_up():
        second.press("挂断")
        for client in (first, second):
            client.gone("挂断", limit=20)
            wait(f"the call's record in the {client.label} window", lambda: after(client, text, CALL_RECORD), 20)

    step("hang up", hang_up)

    step("exit the first", lambda: exit_program(first))
    step("exit the second", lambda: exit_program(second))


def ask_from_a_new_device(stage, first, second):
    """Trusts the first's device, then has the second ask to sign in on a new device while the first signs in again;
    answers the first's new window."""
    (_, login, password), _ = stage.accounts

    step("sign in the first", lambda: first.sign_in(stage.enterprise, login, password))
    # The first's device is trusted from now on. It checks for new devices a few seconds after each sign-in, so it
    # leaves and comes back once the second waits.
    step("exit the first", lambda: exit_program(first))

    def wait_for_approval():
        second.submit_sign_in(stage.enterprise, login, password)
        second.sees("新设备登录保护", limit=30)

    step("sign in the second on a new device", wait_for_approval)
    again = stage.add_client("again", 0)
    step("sign in the first again", lambda: again.sign_in(stage.enterprise, login, password))
    return again


def let_the_second_in(again, second):
    """Allows the request that the first's prompt shows, and ends both windows."""

    def let_in():
        again.click("允许登录", "push button")
        again.gone("新设备登录申请")
        second.sees("沟通", limit=30)

    step("let the second in", let_in)
    step("exit the first again", lambda: exit_program(again))
    step("exit the second", lambda: exit_program(second))


def approval(stage, first, second):
    again = ask_from_a_new_device(stage, first, second)
    step("see the prompt", lambda: again.sees("新设备登录申请", limit=20))
    let_the_second_in(again, second)


def approval_after_a_retry(stage, first, second):
    again = ask_from_a_new_device(stage, first, second)
    codes = {}

    def prompt():
        again.sees("新设备登录申请", limit=20)
        codes["first"] = approval_code(again)

    step("see the prompt", prompt)

    # The prompt's request lapses as the second signs in anew, and the prompt takes the new one.
    def try_again():
        second.press("返回")
        second.press("登录")
        second.sees("新设备登录保护", limit=30)
        wait("the prompt of the second request", lambda: approval_code(again) not in (None, codes["first"]), 20)

    step("sign in the second again", try_again)
    let_the_second_in(again, second)


def approval_code(client):
    """The six digits that the prompt shows, or None without a prompt."""
    if client.find("新设备登录申请") is None:
        return None
    return next((node.name for node in walk(client.application) if re.fullmatch(r"\d{6}", node.name or "")), None)


def exit_program(client):
    client.click("我的", "check box")
    client.press("退出程序", "push button")
    client.sees("退出程序？")
    client.press("退出程序", "push button", last=True)  # the confirmation's, over the page's
    code = client.exited(20)
    if code != 0:
        raise StepFailed(f"the {client.label} copy ended with code {code}")


SCENARIOS = {"chat": journey, "approval": approval, "approval-again": approval_after_a_retry}
step = Steps("e2e")


def run(name):
    step.prefix = f"e2e {name}"
    journey_ends_in(150)
    stage = Stage()
    started = time.monotonic()
    try:
        first, second = stage.start()
        SCENARIOS[name](stage, first, second)
        print(f"e2e {name}: passed in {time.monotonic() - started:.0f} s")
        return True
    except Exception as failure:
        print(f"e2e {name}: step “{step.current}” failed: {failure}")
        stage.shoot()
        print(f"e2e {name}: the windows, the names they showed and the logs are in {OUT}")
        return False
    finally:
        stage.stop()


def main():
    names = sys.argv[1:] or list(SCENARIOS)
    unknown = [name for name in names if name not in SCENARIOS]
    if unknown:
        print(f"e2e: no scenario {', '.join(unknown)}; there are {', '.join(SCENARIOS)}")
        return 2
    # Ended from outside, it still ends what it started.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(1))
    # The first that fails leaves its pictures.
    return 0 if all(run(name) for name in names) else 1


if __name__ == "__main__":
    sys.exit(main())
