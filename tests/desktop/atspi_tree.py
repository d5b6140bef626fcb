#!/usr/bin/env python3
"""Prints "role<TAB>name" for every accessible of the applications whose name starts with the
argument, as a screen reader sees them over AT-SPI."""
import sys

import pyatspi


def walk(node, out):
    try:
        out.append((node.getRoleName(), node.name))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), out)
    except Exception:  # an accessible that went away meanwhile
        pass
    return out


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name.startswith(sys.argv[1]):
        for role, name in walk(app, []):
            print(f"{role}\t{name}")
