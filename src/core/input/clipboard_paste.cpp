#include "core/input/clipboard_paste.h"

#include <algorithm>

namespace kestrelon {
namespace {

Status press_paste_keys(Synthesiser& synthesiser, PasteKeys keys) {
    const Key control = key_of(Modifier::Control);
    const Key shift = key_of(Modifier::Shift);
    TRY(synthesiser.press(control));
    Status pressed;
    if (keys == PasteKeys::CtrlShiftV)
        pressed = synthesiser.press(shift);
    if (pressed)
        pressed = synthesiser.click(Key::character_key(U'v'));
    if (keys == PasteKeys::CtrlShiftV)
        (void)synthesiser.release(shift);
    (void)synthesiser.release(control);
    return pressed;
}

Status paste(Synthesiser& synthesiser, Clipboard& clipboard, std::string_view text,
             PasteKeys keys) {
    TRY(with_context(clipboard.offer_for_one_paste(text),
                     "could not put the text on the clipboard"));
    TRY(with_context(press_paste_keys(synthesiser, keys), "could not press the paste keys"));
    return with_context(clipboard.wait_until_pasted(kPasteDeadline),
                        "the focused window did not take the pasted text");
}

Status deliver(Synthesiser& synthesiser, Clipboard* clipboard, std::span<const TextRun> runs,
               PasteKeys keys) {
    for (const TextRun& run : runs) {
        if (run.pasted)
            TRY(paste(synthesiser, *clipboard, run.text, keys));
        else
            TRY(synthesiser.type_text(run.text));
    }
    return {};
}

} // namespace

Status type_and_paste(Synthesiser& synthesiser, Clipboard* clipboard, std::span<const TextRun> runs,
                      PasteKeys keys) {
    if (!clipboard || std::ranges::none_of(runs, &TextRun::pasted))
        return deliver(synthesiser, nullptr, runs, keys);
    TRY(with_context(clipboard->save(), "could not read the clipboard to keep it"));
    Status delivered = deliver(synthesiser, clipboard, runs, keys);
    Status restored = with_context(clipboard->restore(), "the user's clipboard was not restored");
    TRY(std::move(delivered));
    return restored;
}

} // namespace kestrelon
