// GNOME Shell 45 and later: the ES-module entry points around focus_service.js.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
/* focus_service.js */
export default class KestrelonFocusExtension extends Extension {
    enable() {
        this._service = new FocusService(Gio, GLib, global.display);
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}
