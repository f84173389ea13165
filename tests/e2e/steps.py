"""The steps of a journey: each is named as it runs, with its time, so that a failure can say which one it was."""

import time


class Steps:
    def __init__(self, prefix):
        self.prefix = prefix
        self.current = "start"

    def __call__(self, name, action):
        self.current = name
        started = time.monotonic()
        action()
        print(f"{self.prefix}: {name} ({time.monotonic() - started:.1f} s)", flush=True)
