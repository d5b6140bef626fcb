#!/usr/bin/env python3
"""Stand-ins for the desktop's D-Bus services, on the session bus of the test.

serve DIR SECONDS: a StatusNotifierWatcher with a host registered (so Qt shows its tray icon
as a StatusNotifierItem) and a notification server; registered items go to DIR/items and
notifications to DIR/notifications, one JSON document a line. Prints "ready" once both names
are owned; ends by itself after SECONDS.

menu LABEL...: prints the registered item's tool tip title and its menu ("label<TAB>enabled"
lines); with a label, clicks that entry first. Asks the menu to update first, as a tray host
does before it shows it.

tooltip: prints the registered item's tool tip title as a tray host shows it on hover,
without opening the menu.

settle: prints how many notifications the server has recorded, once it has handled every
message that reached the bus before this question.
"""
import json
import os
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
NOTIFICATIONS = "org.freedesktop.Notifications"
RECORDER = "test.veltro.Recorder"
PROPS = "org.freedesktop.DBus.Properties"


def record(folder, name, entry):
    with open(os.path.join(folder, name), "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


class Watcher(dbus.service.Object):
    def __init__(self, bus, folder):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.folder = folder
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Qt passes its own bus name or an object path.
        item = service if service.startswith(":") or "." in service else sender + service
        self.items.append(item)
        record(self.folder, "items", {"item": item, "sender": sender})
        self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    # Qt reads the watcher's properties through its introspection, which dbus-python leaves
    # without them.
    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return """<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
  </interface>
</node>"""

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
        }


class Notifications(dbus.service.Object):
    def __init__(self, bus, folder):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.folder = folder
        self.count = 0

    @dbus.service.method(NOTIFICATIONS, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.count += 1
        record(self.folder, "notifications", {"app": str(app), "icon": str(icon), "summary": str(summary), "body": str(body)})
        return dbus.UInt32(self.count)

    # Messages are handled in the order the bus delivers them: what reached it before this
    # question has been recorded when it is answered.
    @dbus.service.method(RECORDER, out_signature="u")
    def Recorded(self):
        return dbus.UInt32(self.count)

    @dbus.service.method(NOTIFICATIONS, out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NOTIFICATIONS, out_signature="ssss")
    def GetServerInformation(self):
        return ("recorder", "tests", "1", "1.2")


def serve(folder, seconds):
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    keep = [Watcher(bus, folder), Notifications(bus, folder)]
    names = [dbus.service.BusName(WATCHER, bus), dbus.service.BusName(NOTIFICATIONS, bus)]
    print("ready", flush=True)
    loop = GLib.MainLoop()
    GLib.timeout_add_seconds(int(seconds), loop.quit)
    loop.run()
    del keep, names


def labels(layout, out):
    _, props, children = layout
    if "label" in props:
        out.append((int(layout[0]), str(props["label"]).replace("&", ""), bool(props.get("enabled", True))))
    for child in children:
        labels(child, out)
    return out


def last_item(bus):
    """The bus name and object of the item registered last, or None."""
    watcher = bus.get_object(WATCHER, "/StatusNotifierWatcher")
    items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPS)
    if not items:
        return None, None
    service, _, path = str(items[-1]).partition("/")
    return service, bus.get_object(service, "/" + path if path else "/StatusNotifierItem")


def tooltip():
    _, item_object = last_item(dbus.SessionBus())
    if item_object is None:
        return 1
    print(str(item_object.Get("org.kde.StatusNotifierItem", "ToolTip", dbus_interface=PROPS)[2]))
    return 0


def menu(click):
    bus = dbus.SessionBus()
    service, item_object = last_item(bus)
    if item_object is None:
        return 1
    menu_path = item_object.Get("org.kde.StatusNotifierItem", "Menu", dbus_interface=PROPS)
    menu_object = bus.get_object(service, menu_path)
    menu_object.AboutToShow(0, dbus_interface="com.canonical.dbusmenu")
    tip = item_object.Get("org.kde.StatusNotifierItem", "ToolTip", dbus_interface=PROPS)
    _, layout = menu_object.GetLayout(0, -1, [], dbus_interface="com.canonical.dbusmenu")
    entries = labels(layout, [])
    if click:
        for entry_id, label, enabled in entries:
            if label == click:
                menu_object.Event(entry_id, "clicked", dbus.String("", variant_level=1), dbus.UInt32(int(time.time())),
                                  dbus_interface="com.canonical.dbusmenu")
    print("tooltip\t" + str(tip[2]))
    for _, label, enabled in entries:
        print(f"{label}\t{'enabled' if enabled else 'disabled'}")
    return 0


def settle():
    server = dbus.SessionBus().get_object(NOTIFICATIONS, "/org/freedesktop/Notifications")
    print(int(server.Recorded(dbus_interface=RECORDER)))
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "serve":
        serve(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "settle":
        sys.exit(settle())
    elif sys.argv[1] == "tooltip":
        sys.exit(tooltip())
    else:
        sys.exit(menu(sys.argv[2] if len(sys.argv) > 2 else ""))
