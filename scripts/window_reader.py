#!/usr/bin/python3
# Reads and drives the running vuvure window as a screen reader does (AT-SPI
# on the session bus); waits up to ten seconds for the window.
#   window_reader.py status              prints the status bar's text
#   window_reader.py choose MENU ITEM    chooses ITEM of the menu MENU
import sys
import time

import pyatspi


def find(accessible, matches, depth=0):
    if accessible is None or depth > 30:
        return None
    if matches(accessible):
        return accessible
    for i in range(accessible.childCount):
        found = find(accessible.getChildAtIndex(i), matches, depth + 1)
        if found:
            return found
    return None


def window():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app and app.name == "vuvure" and app.childCount:
                return app
        time.sleep(0.1)
    sys.exit("no vuvure window")


def status(app):
    bar = find(app, lambda a: a.getRole() == pyatspi.ROLE_STATUS_BAR)
    labels = [bar.getChildAtIndex(i) for i in range(bar.childCount)] if bar else []
    texts = [label.name for label in labels if label.getRole() == pyatspi.ROLE_LABEL]
    if not texts:
        sys.exit("the window has no status bar text")
    print(texts[0])


def choose(app, menu_name, item_name):
    bar = find(app, lambda a: a.getRole() == pyatspi.ROLE_MENU_BAR)
    menu = find(bar, lambda a: a.name == menu_name and a.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM))
    item = find(menu, lambda a: a.name == item_name and a.getRole() == pyatspi.ROLE_MENU_ITEM)
    if item is None:
        sys.exit(f"no menu item {menu_name} > {item_name}")
    item.queryAction().doAction(0)


if __name__ == "__main__":
    if sys.argv[1:2] == ["status"]:
        status(window())
    elif sys.argv[1:2] == ["choose"] and len(sys.argv) == 4:
        choose(window(), sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
