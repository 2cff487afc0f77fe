// GNOME Shell 43-44: the imports.gi entry points around focus_service.js.
const {Gio, GLib} = imports.gi;
/* focus_service.js */
class KestrelonFocusExtension {
    enable() {
        this._service = new FocusService(Gio, GLib, global.display);
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}

function init() {
    return new KestrelonFocusExtension();
}
