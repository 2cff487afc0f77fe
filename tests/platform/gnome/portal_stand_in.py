"""A stand-in for xdg-desktop-portal's remote-desktop portal, for the consent
protocol only: org.freedesktop.portal.Desktop on the bus at ADDRESS with
org.freedesktop.portal.RemoteDesktop (CreateSession, SelectDevices, Start and
the Notify* calls, at the `version` the test sets), a Request object per call
that answers with its Response signal, and a Session object per session.
The interfaces are the published descriptions xdg-desktop-portal-dev
installs, so GDBus refuses a call whose arguments do not match them.

What the dialog answers is up to the test; restore tokens follow the
documented rules (version 2 and later): Start returns a new single-use token
when persist_mode 2 was asked for and the user allowed it; a token given to
SelectDevices that the portal issued and nobody used yet restores the
session without a dialog; any other token is ignored and the dialog shows.

The test drives it through dev.kestrelon.test.PortalStandIn at
/dev/kestrelon/test/PortalStandIn:
  SetVersion(u)          the RemoteDesktop `version` property (default 2)
  AnswerDialog(u)        what the next dialog answers: 0 allow, 1 cancel,
                         2 ended otherwise (default 0 every time)
  CloseSession()         ends the started session (Session.Closed), as the
                         user stopping it in GNOME does
  Calls() -> s           every RemoteDesktop call so far as JSON:
                         [{"method", "options", "response", "results",
                           "dialog"}, ...] (Notify* with "args" instead)

Usage: /usr/bin/python3 portal_stand_in.py ADDRESS   (prints "ready" once
it owns the name)
"""

import json
import sys
import uuid

from gi.repository import Gio, GLib

INTERFACES = "/usr/share/dbus-1/interfaces"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
CONTROL_XML = """
<node>
  <interface name="dev.kestrelon.test.PortalStandIn">
    <method name="SetVersion"><arg type="u" name="version" direction="in"/></method>
    <method name="AnswerDialog"><arg type="u" name="response" direction="in"/></method>
    <method name="CloseSession"/>
    <method name="Calls"><arg type="s" name="calls" direction="out"/></method>
  </interface>
</node>
"""
KEYBOARD = 1
POINTER = 2
PERSIST_UNTIL_REVOKED = 2


def interface(name):
    with open(f"{INTERFACES}/{name}.xml") as f:
        return Gio.DBusNodeInfo.new_for_xml(f.read()).lookup_interface(name)


class Failure(Exception):
    """A call the portal refuses (org.freedesktop.portal.Error.Failed)."""


class Session:
    def __init__(self, owner):
        self.owner = owner
        self.devices = None  # the SelectDevices options, once called
        self.started = False
        self.registration = 0


class Portal:
    def __init__(self, bus):
        self.bus = bus
        self.version = 2
        self.answers = []
        self.calls = []
        self.sessions = {}
        self.requests = {}  # handle: registration, until answered or closed
        self.tokens = set()  # issued and not used yet
        self.remote_desktop = interface("org.freedesktop.portal.RemoteDesktop")
        self.request = interface("org.freedesktop.portal.Request")
        self.session = interface("org.freedesktop.portal.Session")
        bus.register_object(PORTAL_PATH, self.remote_desktop, self.on_call, self.on_property, None)
        control = Gio.DBusNodeInfo.new_for_xml(CONTROL_XML).interfaces[0]
        bus.register_object("/dev/kestrelon/test/PortalStandIn", control, self.on_control, None, None)

    # org.freedesktop.portal.RemoteDesktop

    def on_property(self, _bus, _sender, _path, _interface, name):
        if name == "version":
            return GLib.Variant("u", self.version)
        if name == "AvailableDeviceTypes":
            return GLib.Variant("u", KEYBOARD | POINTER)
        return None

    def on_call(self, _bus, sender, _path, _interface, method, parameters, invocation):
        try:
            if method.startswith("Notify"):
                self.notify(sender, method, parameters.unpack())
                invocation.return_value(None)
            else:
                self.begin_request(sender, method, parameters.unpack(), invocation)
        except Failure as failure:
            invocation.return_dbus_error("org.freedesktop.portal.Error.Failed", str(failure))

    def begin_request(self, sender, method, args, invocation):
        options = args[-1]
        handle = self.object_path("request", sender, options.get("handle_token", "t" + uuid.uuid4().hex))
        call = {"method": method, "options": options}
        self.calls.append(call)
        answer = {"CreateSession": self.create_session, "SelectDevices": self.select_devices,
                  "Start": self.start}[method]
        response, results = answer(sender, call, *args)
        self.requests[handle] = self.bus.register_object(handle, self.request, self.on_request, None, None)
        invocation.return_value(GLib.Variant("(o)", (handle,)))
        call["response"] = response
        call["results"] = {key: value.unpack() for key, value in results.items()}

        def respond():
            registration = self.requests.pop(handle, None)
            if registration is not None:  # not closed by the caller
                self.bus.unregister_object(registration)
                self.bus.emit_signal(sender, handle, "org.freedesktop.portal.Request", "Response",
                                     GLib.Variant("(ua{sv})", (response, results)))
            return GLib.SOURCE_REMOVE
        GLib.idle_add(respond)

    def create_session(self, sender, _call, options):
        path = self.object_path("session", sender, options.get("session_handle_token", "s" + uuid.uuid4().hex))
        session = Session(sender)
        session.registration = self.bus.register_object(path, self.session, self.on_session, None, None)
        self.sessions[path] = session
        # xdg-desktop-portal gives the handle as a string, where its
        # documentation says an object path.
        return 0, {"session_handle": GLib.Variant("s", path)}

    def select_devices(self, sender, _call, session_handle, options):
        session = self.session_of(sender, session_handle)
        if session.devices is not None or session.started:
            raise Failure("Invalid state")
        session.devices = options
        return 0, {}

    def start(self, sender, call, session_handle, _parent_window, _options):
        session = self.session_of(sender, session_handle)
        if session.devices is None or session.started:
            raise Failure("Invalid state")
        devices = session.devices
        token = devices.get("restore_token") if self.version >= 2 else None
        restored = token in self.tokens
        self.tokens.discard(token)  # a token is good once
        call["dialog"] = not restored
        response = 0 if restored else (self.answers.pop(0) if self.answers else 0)
        if response != 0:
            return response, {}
        session.started = True
        results = {"devices": GLib.Variant("u", devices.get("types", KEYBOARD | POINTER))}
        if self.version >= 2 and devices.get("persist_mode") == PERSIST_UNTIL_REVOKED:
            fresh = uuid.uuid4().hex
            self.tokens.add(fresh)
            results["restore_token"] = GLib.Variant("s", fresh)
        return 0, results

    def notify(self, sender, method, args):
        session = self.session_of(sender, args[0])
        if not session.started:
            raise Failure("Session is not started")
        self.calls.append({"method": method, "args": list(args[2:])})

    def session_of(self, sender, handle):
        session = self.sessions.get(handle)
        if session is None or session.owner != sender:
            raise Failure("Invalid session")
        return session

    def object_path(self, kind, sender, token):
        return f"{PORTAL_PATH}/{kind}/{sender[1:].replace('.', '_')}/{token}"

    # org.freedesktop.portal.Request and org.freedesktop.portal.Session

    def on_request(self, _bus, _sender, path, _interface, _method, _parameters, invocation):
        # Close: the interaction ends without a Response.
        self.bus.unregister_object(self.requests.pop(path))
        invocation.return_value(None)

    def on_session(self, _bus, _sender, path, _interface, _method, _parameters, invocation):
        self.end_session(path, tell=False)  # Close: the caller knows
        invocation.return_value(None)

    def end_session(self, path, tell):
        session = self.sessions.pop(path, None)
        if session:
            self.bus.unregister_object(session.registration)
            if tell:
                self.bus.emit_signal(session.owner, path, "org.freedesktop.portal.Session", "Closed",
                                     GLib.Variant("(a{sv})", ({},)))

    def on_name_owner_changed(self, _bus, _sender, _path, _interface, _signal, parameters):
        name, _old, new = parameters.unpack()
        if not new:  # a caller left the bus: its sessions end with it
            for path, session in list(self.sessions.items()):
                if session.owner == name:
                    self.end_session(path, tell=False)

    # dev.kestrelon.test.PortalStandIn

    def on_control(self, _bus, _sender, _path, _interface, method, parameters, invocation):
        if method == "SetVersion":
            self.version = parameters.unpack()[0]
        elif method == "AnswerDialog":
            self.answers.append(parameters.unpack()[0])
        elif method == "CloseSession":
            for path, session in list(self.sessions.items()):
                if session.started:
                    self.end_session(path, tell=True)
        elif method == "Calls":
            invocation.return_value(GLib.Variant("(s)", (json.dumps(self.calls),)))
            return
        invocation.return_value(None)


def main():
    bus = Gio.DBusConnection.new_for_address_sync(
        sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    portal = Portal(bus)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, portal.on_name_owner_changed)
    loop = GLib.MainLoop()

    def owned(*_):
        print("ready", flush=True)

    def lost(*_):
        print("could not own org.freedesktop.portal.Desktop", file=sys.stderr, flush=True)
        loop.quit()
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                                   owned, lost)
    bus.connect("closed", lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
