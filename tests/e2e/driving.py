"""The Linux client driven as a person would, through the accessibility bus, for the journeys under Xvfb."""

import os
import re
import signal
import subprocess
import time
from pathlib import Path

import pyatspi

PROGRAM = Path(__file__).resolve().parents[2] / "build/test/bin/quorvia"


class StepFailed(Exception):
    pass


_deadline = time.monotonic() + 150


def journey_ends_in(seconds):
    """The whole journey ends by then, whatever each step allows itself."""
    global _deadline
    _deadline = time.monotonic() + seconds


def wait(what, probe, limit=15.0, pause=0.1):
    """Probes until it answers something, or fails naming what did not come."""
    end = min(time.monotonic() + limit, _deadline)
    while True:
        try:
            found = probe()
        except Exception:  # a widget went away while it was read: read again
            found = None
        if found:
            return found
        if time.monotonic() > end:
            if end == _deadline:
                raise StepFailed(f"{what} did not come before the journey's time ran out")
            raise StepFailed(f"{what} did not come within {limit:.0f} s")
        time.sleep(pause)


def wait_quietly(probe, limit):
    try:
        return wait("", probe, limit)
    except StepFailed:
        return False


def start_display(background, width, height, window_manager):
    """A virtual display of that size, made the display of this process, with the window manager's command on it,
    and the accessibility bus. `background` starts a process that ends with the journey."""
    read, write = os.pipe()
    background(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
               pass_fds=[write], stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as display:
        number = display.readline().strip()
    if not number:
        raise StepFailed("Xvfb did not start")
    os.environ["DISPLAY"] = f":{number}"
    background(window_manager, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for_window_manager()
    start_accessibility()
    return os.environ["DISPLAY"]


def end_processes(processes):
    """Ends what a journey started in the background, the last first, each with its own children."""
    for process in reversed(processes):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def wait_for_window_manager():
    wait("the window manager",
         lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                text=True).stdout.count("window id"), 10)


def start_accessibility():
    """The accessibility bus must run before a program starts, or the program never offers its widgets."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], check=True, capture_output=True)
    pyatspi.Registry.getDesktop(0)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def walk(node):
    """The node and every showing node below it, depth first."""
    stack = [node]
    while stack:
        current = stack.pop()
        yield current
        try:
            children = [current.getChildAtIndex(i) for i in range(current.childCount)]
        except Exception:
            continue
        stack.extend(reversed([child for child in children if child is not None and showing(child)]))


class Client:
    """One copy of the program and its window."""

    def __init__(self, label, environment, logs):
        self.label = label
        self.log = open(logs / f"{label}.log", "wb")
        self.process = subprocess.Popen([str(PROGRAM)], env=environment, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.window = None
        self.application = None

    def attach(self, x):
        """Finds the window and its accessible application, and puts the window at x."""
        pid = str(self.process.pid)

        def window():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", pid], capture_output=True,
                                   text=True).stdout.split()
            return found[0] if found else None

        self.window = wait(f"the window of the {self.label} copy", window, 30)

        # Moved too early, the window goes back where the window manager places it: so until it stays.
        def placed():
            subprocess.run(["xdotool", "windowmove", self.window, str(x), "0"], capture_output=True)
            time.sleep(0.2)
            geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], capture_output=True,
                                      text=True).stdout
            found = re.search(r"^X=(-?\d+)$", geometry, re.M)
            return found and x <= int(found.group(1)) <= x + 20  # the frame's border and title lie around it

        wait(f"the {self.label} window in its place", placed, 10, pause=0.3)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(index)
                if candidate is not None and candidate.get_process_id() == self.process.pid:
                    return candidate

        self.application = wait(f"the accessible tree of the {self.label} copy", application, 30)

    def find(self, name, role=None, exact=True, last=False):
        """The first showing node with the name, or the last, which lies over the others."""
        found = None
        for node in walk(self.application):
            text = node.name or ""
            if (text == name if exact else name in text) and (role is None or node.getRoleName() == role):
                if not last:
                    return node
                found = node
        return found

    def sees(self, name, role=None, limit=15.0, exact=True):
        return wait(f"“{name}” in the {self.label} window", lambda: self.find(name, role, exact), limit)

    def gone(self, name, limit=15.0):
        wait(f"the end of “{name}” in the {self.label} window", lambda: self.find(name) is None, limit)

    def press(self, name, role=None, limit=15.0, last=False):
        """Presses a control through its own action, once it is enabled."""

        def enabled():
            node = self.find(name, role, last=last)
            return node if node is not None and node.getState().contains(pyatspi.STATE_ENABLED) else None

        node = wait(f"an enabled “{name}” in the {self.label} window", enabled, limit)
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("Press") if "Press" in names else 0)

    def click(self, name, role=None, limit=15.0, exact=True):
        """Clicks the middle of what shows the name, for what has no action of its own, such as a painted row."""
        node = self.sees(name, role, limit, exact)
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=True)

    def activate(self):
        """Gives the window the keyboard, asking the window manager again until it has."""

        def active():
            if subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True).stdout.strip() == \
                    self.window:
                return True
            subprocess.run(["xdotool", "windowactivate", self.window], capture_output=True)
            return False

        wait(f"the keyboard in the {self.label} window", active, 10, pause=0.2)

    def type(self, name, text, role=None, activate=True):
        """Types into a field as keys, since the fields act on edits and not on text set from outside."""
        node = self.sees(name, role)
        if activate:
            self.activate()
        node.queryComponent().grabFocus()
        wait(f"the focus in “{name}”", lambda: node.getState().contains(pyatspi.STATE_FOCUSED), 5)
        # A password field reads as empty; any other is read back, and typed again if a key was lost.
        hidden = node.getRoleName() == "password text"
        for _ in range(3):
            subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"], check=True)
            subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)
            if hidden or wait_quietly(lambda: node.queryText().getText(0, -1) == text, 2):
                return
        raise StepFailed(f"“{name}” in the {self.label} window did not take “{text}”")

    def key(self, *keys):
        self.activate()
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)

    def submit_sign_in(self, enterprise, login, password):
        field = self.sees("请输入企业编码", "text")
        if field.queryText().getText(0, -1) != enterprise:
            self.type("请输入企业编码", enterprise)
        self.type("请输入账号", login)
        self.type("请输入登录密码", password)
        self.press("登录")
        self.press("同意")  # the agreement, asked once
        self.press("登录")

    def sign_in(self, enterprise, login, password):
        self.submit_sign_in(enterprise, login, password)
        self.sees("沟通", limit=30)
        self.press("刷新")  # rather than wait for the list's own time

    def open_chat(self, peer):
        # The row of the conversation reads its time, the peer's name, the unread count and the last message. A
        # click may land while the list is loaded anew, so it is repeated until the chat opens.
        def opened():
            self.click(f" {peer} ", "list item", limit=30, exact=False)
            return wait("the chat", lambda: self.find("输入消息", "text"), 3)

        wait(f"the chat with {peer} in the {self.label} window", opened, 30, pause=0)
        self.sees(peer, "filler")

    def shoot(self, folder):
        """Saves the window and the names that it shows."""
        if self.window:
            subprocess.run(["import", "-window", self.window, str(folder / f"{self.label}.png")], capture_output=True)
        if self.application:
            try:
                names = [f"{node.getRoleName()}: {node.name}" for node in walk(self.application) if node.name]
            except Exception as failure:
                names = [f"the tree could not be read: {failure}"]
            (folder / f"{self.label}.txt").write_text("\n".join(names) + "\n")

    def exited(self, limit):
        try:
            return self.process.wait(limit)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"the {self.label} copy did not end within {limit:.0f} s")

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.log.close()
