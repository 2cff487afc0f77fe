// GNOME Shell 43-44: the imports.gi entry points around focus_service.js
// and paste_service.js.
const {Gio, GLib, GObject, Meta} = imports.gi;
/* focus_service.js */
/* paste_service.js */
class KestrelonFocusExtension {
    enable() {
        this._service = new FocusService(Gio, GLib, global.display);
        this._service.enable();
        this._paste = new PasteService({Gio, GLib, GObject, Meta}, global.display);
        this._paste.enable();
    }

    disable() {
        this._paste.disable();
        this._paste = null;
        this._service.disable();
        this._service = null;
    }
}

function init() {
    return new KestrelonFocusExtension();
}
