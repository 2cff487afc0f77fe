#pragma once

// Keys and the pointer on KDE Plasma (KWin) under Wayland, through
// org_kde_kwin_fake_input: an EvdevInputSink whose device is KWin's fake
// input. KWin offers the global only to an executable a desktop entry
// grants it (X-KDE-Wayland-Interfaces, matched on the absolute path), and
// ignores every event of a client that did not authenticate, so opening
// does both and says why it failed.

#include "core/input/input_sink.h"

#include <memory>
#include <string>
#include <string_view>

namespace kestrelon {

// The factory the keyboard holder and the direct input commands use on KDE.
// Its sinks share one authenticated connection, opened at the first sink and
// again when KWin dropped it (KWin takes over a second to answer each new
// connection of a granted program); any thread may open and use a sink.
InputSinkFactory kwin_input_sink_factory();

// Why KWin did not offer `what` ("keyboard input", "its window list") to
// this executable and how to fix it, in one line.
std::string kwin_grant_missing_text(std::string_view what, const std::string& executable);

// The running executable's path, as KWin matches it against desktop entries.
std::string running_executable_path();

} // namespace kestrelon
