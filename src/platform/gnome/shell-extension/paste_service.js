// Pasting for Kestrelon: its keys reach only what the keyboard layout has,
// so the rest of a text goes through the clipboard. This exports, on the
// shell's own connection (bus name org.gnome.Shell):
//   object /dev/kestrelon/Paste, interface dev.kestrelon.Paste
//   property Version (u)
//   Save()             keeps the user's clipboard here, in the shell
//   Offer(s text)      puts the text on the clipboard
//   WaitPasted(u ms)   returns once a window has asked for the offered text
//   Restore()          puts back what Save() kept
// No method hands the user's content out: it never leaves the shell.

const PASTE_INTERFACE = `
<node>
  <interface name="dev.kestrelon.Paste">
    <property name="Version" type="u" access="read"/>
    <method name="Save"/>
    <method name="Offer">
      <arg type="s" direction="in" name="text"/>
    </method>
    <method name="WaitPasted">
      <arg type="u" direction="in" name="timeout_ms"/>
    </method>
    <method name="Restore"/>
  </interface>
</node>`;

const PASTE_VERSION = 1;
// The offered text under the usual text types: every terminal asks for one.
const OFFERED_TYPES = ['text/plain;charset=utf-8', 'text/plain', 'UTF8_STRING', 'STRING', 'TEXT'];
// A type Mutter's own clipboard keeper never copies (it keeps text and
// images): owning the clipboard with it, then letting go, leaves it empty.
const NOTHING_TYPE = 'application/x-kestrelon-nothing';
const SAVE_TIMEOUT_MS = 2000;
const PASTE_ERROR = 'dev.kestrelon.Paste.Error';

// GJS cannot implement MetaSelectionSource.read_async (its callback
// argument), so the offer is a memory source without content of its own: its
// parent's read_async answers every reader with an error, and Mutter then
// asks read_finish for the stream. That call is the moment a reader asked,
// and it hands the reader the text instead. The class is registered once.
let PasteOfferClass = null;

function pasteOfferClass(GObjectModule, GioModule, MetaModule) {
    if (!PasteOfferClass) {
        PasteOfferClass = GObjectModule.registerClass({Signals: {'read': {}}},
            class KestrelonPasteOffer extends MetaModule.SelectionSourceMemory {
                _init(bytes) {
                    super._init();
                    this._bytes = bytes;
                }

                vfunc_get_mimetypes() {
                    return OFFERED_TYPES;
                }

                vfunc_read_finish(_result) {
                    this.emit('read');
                    return GioModule.MemoryInputStream.new_from_bytes(this._bytes);
                }
            });
    }
    return PasteOfferClass;
}

// The one type kept of the user's content: UTF-8 text where it is offered,
// else the owner's first type.
function typeToKeep(types) {
    return types.includes(OFFERED_TYPES[0]) ? OFFERED_TYPES[0] : types[0];
}

class PasteService {
    constructor(modules, display) {
        this._Gio = modules.Gio;
        this._GLib = modules.GLib;
        this._GObject = modules.GObject;
        this._Meta = modules.Meta;
        this._selection = display.get_selection();
        this._clipboard = modules.Meta.SelectionType.SELECTION_CLIPBOARD;
        this._exported = null;
        this._saved = null;
        this._offer = null;
        this._waiting = null;
    }

    get Version() {
        return PASTE_VERSION;
    }

    enable() {
        this._exported = this._Gio.DBusExportedObject.wrapJSObject(PASTE_INTERFACE, this);
        this._exported.export(this._Gio.DBus.session, '/dev/kestrelon/Paste');
    }

    disable() {
        this._endWait(false, 'the extension was turned off');
        if (this._offer)
            this.Restore();
        if (this._exported)
            this._exported.unexport();
        this._exported = null;
        this._saved = null;
    }

    SaveAsync(_params, invocation) {
        // Our offer still on the clipboard (a paste that never restored):
        // what was kept before it is still the user's.
        if (this._offer && this._offer.is_active() && this._saved) {
            invocation.return_value(null);
            return;
        }
        const types = this._selection.get_mimetypes(this._clipboard);
        if (types.length === 0) {
            this._saved = {type: null, bytes: null};
            invocation.return_value(null);
            return;
        }
        const type = typeToKeep(types);
        const output = this._Gio.MemoryOutputStream.new_resizable();
        const cancellable = new this._Gio.Cancellable();
        const timeout = this._GLib.timeout_add(this._GLib.PRIORITY_DEFAULT, SAVE_TIMEOUT_MS, () => {
            cancellable.cancel();
            return this._GLib.SOURCE_REMOVE;
        });
        this._selection.transfer_async(this._clipboard, type, -1, output, cancellable,
            (selection, result) => {
                if (!cancellable.is_cancelled())
                    this._GLib.source_remove(timeout);
                try {
                    selection.transfer_finish(result);
                    output.close(null);
                } catch (error) {
                    invocation.return_dbus_error(`${PASTE_ERROR}.SaveFailed`,
                        `the clipboard's owner did not hand over ${type}: ${error.message}`);
                    return;
                }
                this._saved = {type, bytes: output.steal_as_bytes()};
                invocation.return_value(null);
            });
    }

    // The answer waits until the shell's own readers of a new clipboard owner
    // (Mutter keeps a copy of every owner's text) have asked: their requests
    // start while the owner is set and finish at default priority, so only a
    // request finished after this low-priority answer counts as a paste.
    OfferAsync([text], invocation) {
        this._endWait(false, 'another text was offered');
        let offer;
        try {
            const Offer = pasteOfferClass(this._GObject, this._Gio, this._Meta);
            offer = new Offer(new this._GLib.Bytes(new TextEncoder().encode(text)));
        } catch (error) {
            // A shell whose clipboard sources cannot be watched this way.
            invocation.return_dbus_error(`${PASTE_ERROR}.Unsupported`,
                `this GNOME Shell cannot tell when the text is pasted: ${error.message}`);
            return;
        }
        offer.pasted = false;
        offer.counting = false;
        offer.connect('read', () => {
            if (!offer.counting)
                return;
            offer.pasted = true;
            if (this._offer === offer)
                this._endWait(true);
        });
        this._offer = offer;
        this._selection.set_owner(this._clipboard, offer);
        this._GLib.idle_add(this._GLib.PRIORITY_LOW, () => {
            offer.counting = true;
            invocation.return_value(null);
            return this._GLib.SOURCE_REMOVE;
        });
    }

    WaitPastedAsync([timeoutMs], invocation) {
        this._endWait(false, 'another wait began');
        if (!this._offer) {
            invocation.return_dbus_error(`${PASTE_ERROR}.NothingOffered`, 'no text is on offer');
            return;
        }
        if (this._offer.pasted) {
            invocation.return_value(null);
            return;
        }
        const timeout = this._GLib.timeout_add(this._GLib.PRIORITY_DEFAULT, timeoutMs, () => {
            this._waiting.timeout = 0;
            this._endWait(false, `no window asked for the text within ${timeoutMs} ms`);
            return this._GLib.SOURCE_REMOVE;
        });
        this._waiting = {invocation, timeout};
    }

    // The user's content goes back unless the user copied something new
    // since the offer: that stays.
    Restore() {
        this._endWait(false, 'the clipboard was restored');
        const offer = this._offer;
        const saved = this._saved;
        this._offer = null;
        this._saved = null;
        if (offer && !offer.is_active())
            return;
        if (saved && saved.bytes) {
            this._selection.set_owner(this._clipboard,
                this._Meta.SelectionSourceMemory.new(saved.type, saved.bytes));
        } else if (saved || offer) {
            const nothing = this._Meta.SelectionSourceMemory.new(NOTHING_TYPE, new this._GLib.Bytes([]));
            this._selection.set_owner(this._clipboard, nothing);
            this._selection.unset_owner(this._clipboard, nothing);
        }
    }

    _endWait(pasted, reason) {
        const waiting = this._waiting;
        if (!waiting)
            return;
        this._waiting = null;
        if (waiting.timeout)
            this._GLib.source_remove(waiting.timeout);
        if (pasted)
            waiting.invocation.return_value(null);
        else
            waiting.invocation.return_dbus_error(`${PASTE_ERROR}.NotPasted`, reason);
    }
}
