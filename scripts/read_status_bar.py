#!/usr/bin/python3
# Prints the status bar text of the running vuvure window as a screen reader
# reads it (AT-SPI on the session bus); waits up to ten seconds for it.
import sys
import time

import pyatspi


def find(accessible, role, depth=0):
    if accessible is None or depth > 30:
        return None
    if accessible.getRole() == role:
        return accessible
    for i in range(accessible.childCount):
        found = find(accessible.getChildAtIndex(i), role, depth + 1)
        if found:
            return found
    return None


for _ in range(100):
    for app in pyatspi.Registry.getDesktop(0):
        bar = find(app, pyatspi.ROLE_STATUS_BAR) if app and app.name == "vuvure" else None
        labels = [bar.getChildAtIndex(i) for i in range(bar.childCount)] if bar else []
        texts = [label.name for label in labels if label.getRole() == pyatspi.ROLE_LABEL]
        if texts:
            print(texts[0])
            sys.exit(0)
    time.sleep(0.1)
print("no vuvure window with a status bar", file=sys.stderr)
sys.exit(1)
