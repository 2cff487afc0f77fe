// The focused window for Kestrelon: GNOME Shell offers no public interface
// for it, so this extension exports one on the session bus, on the shell's
// own connection (bus name org.gnome.Shell):
//   object /dev/kestrelon/Focus, interface dev.kestrelon.Focus
//   GetFocused() -> (s app id or WM_CLASS, u pid, s title, s kind)
//   signal FocusChanged(s app id, u pid, s title, s kind)
// kind is "wayland" or "x11" (an XWayland window), "" with no focused window.
// The shell-version-specific entry points (extension.js for GNOME 43-44,
// the ES module for 45 and later) are generated around this body.

const FOCUS_INTERFACE = `
<node>
  <interface name="dev.kestrelon.Focus">
    <method name="GetFocused">
      <arg type="s" direction="out" name="app_id"/>
      <arg type="u" direction="out" name="pid"/>
      <arg type="s" direction="out" name="title"/>
      <arg type="s" direction="out" name="kind"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s" name="app_id"/>
      <arg type="u" name="pid"/>
      <arg type="s" name="title"/>
      <arg type="s" name="kind"/>
    </signal>
  </interface>
</node>`;

function describeFocus(display) {
    const window = display.focus_window;
    if (!window)
        return ['', 0, '', ''];
    const appId = window.get_gtk_application_id() || window.get_wm_class() || '';
    const pid = Math.max(window.get_pid(), 0);
    const kind = window.get_client_type() === 0 ? 'wayland' : 'x11';
    return [appId, pid, window.get_title() || '', kind];
}

class FocusService {
    constructor(GioModule, GLibModule, display) {
        this._Gio = GioModule;
        this._GLib = GLibModule;
        this._display = display;
        this._exported = null;
        this._focusHandler = 0;
        this._titleHandler = 0;
        this._watched = null;
    }

    GetFocused() {
        return new this._GLib.Variant('(suss)', describeFocus(this._display));
    }

    enable() {
        this._exported = this._Gio.DBusExportedObject.wrapJSObject(FOCUS_INTERFACE, this);
        this._exported.export(this._Gio.DBus.session, '/dev/kestrelon/Focus');
        this._focusHandler = this._display.connect('notify::focus-window', () => this._changed());
    }

    disable() {
        this._unwatchTitle();
        if (this._focusHandler)
            this._display.disconnect(this._focusHandler);
        this._focusHandler = 0;
        if (this._exported)
            this._exported.unexport();
        this._exported = null;
    }

    _changed() {
        this._unwatchTitle();
        const window = this._display.focus_window;
        if (window) {
            this._watched = window;
            this._titleHandler = window.connect('notify::title', () => this._emit());
        }
        this._emit();
    }

    _unwatchTitle() {
        if (this._watched && this._titleHandler)
            this._watched.disconnect(this._titleHandler);
        this._watched = null;
        this._titleHandler = 0;
    }

    _emit() {
        if (this._exported) {
            this._exported.emit_signal('FocusChanged',
                new this._GLib.Variant('(suss)', describeFocus(this._display)));
        }
    }
}
