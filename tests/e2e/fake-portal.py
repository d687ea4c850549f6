#!/usr/bin/python3
"""A stand-in for the desktop's file-chooser portal on a private session bus.

    fake-portal.py ANSWER_FILE LOG_FILE

Owns org.freedesktop.portal.Desktop and serves FileChooser.OpenFile and SaveFile as the real
portal does: returns the request object path made of the caller's unique name and its
handle_token, then emits Request.Response on it. What it answers is read from ANSWER_FILE at
each call: "CODE URI" (CODE 0 chosen, 1 cancelled, 2 other). Each call is logged to LOG_FILE
as one line: METHOD, then key=value for the parent window, the title and the options received.
Prints "ready" once the name is owned.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PORTAL_PATH = "/org/freedesktop/portal/desktop"


class Request(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.portal.Request", signature="ua{sv}")
    def Response(self, code, results):
        pass

    @dbus.service.method("org.freedesktop.portal.Request")
    def Close(self):
        self.remove_from_connection()


def plain(value):
    """The options as Python values, for the log."""
    if isinstance(value, dbus.Array) and value.signature == "y":
        return bytes(value)
    if isinstance(value, (list, tuple)):
        return [plain(item) for item in value] if isinstance(value, list) else tuple(plain(i) for i in value)
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.UInt32, dbus.Int32, dbus.Byte)):
        return int(value)
    if isinstance(value, dbus.String):
        return str(value)
    return value


class FileChooser(dbus.service.Object):
    def __init__(self, bus, answer_file, log_file):
        super().__init__(bus, PORTAL_PATH)
        self.bus = bus
        self.answer_file = answer_file
        self.log_file = log_file

    def answer(self, method, parent, title, options, sender):
        token = str(options.get("handle_token", ""))
        path = f"{PORTAL_PATH}/request/{sender[1:].replace('.', '_')}/{token or 'none'}"
        fields = [method, f"parent={parent}", f"title={title}", f"request={path}"]
        fields += [f"{key}={plain(value)!r}" for key, value in sorted(options.items())]
        with open(self.log_file, "a", encoding="utf-8") as log:
            log.write(" ".join(fields) + "\n")
        with open(self.answer_file, encoding="utf-8") as answer:
            code, _, uri = answer.read().strip().partition(" ")
        request = Request(self.bus, path)
        results = {"uris": dbus.Array([uri], signature="s")} if code == "0" else {}

        def respond():
            request.Response(dbus.UInt32(int(code)), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            return False

        GLib.timeout_add(300, respond)  # the user takes a moment to pick
        return dbus.ObjectPath(path)

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}",
                         out_signature="o", sender_keyword="sender")
    def OpenFile(self, parent, title, options, sender=None):
        return self.answer("OpenFile", parent, title, options, sender)

    @dbus.service.method("org.freedesktop.portal.FileChooser", in_signature="ssa{sv}",
                         out_signature="o", sender_keyword="sender")
    def SaveFile(self, parent, title, options, sender=None):
        return self.answer("SaveFile", parent, title, options, sender)


def main():
    answer_file, log_file = sys.argv[1:3]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    chooser = FileChooser(bus, answer_file, log_file)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del chooser, name


if __name__ == "__main__":
    main()
