// GNOME Shell 45 and later: the ES-module entry points around
// focus_service.js and paste_service.js.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import GObject from 'gi://GObject';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
/* focus_service.js */
/* paste_service.js */
export default class KestrelonFocusExtension extends Extension {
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
