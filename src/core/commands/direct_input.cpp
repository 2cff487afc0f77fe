#include "core/commands/direct_input.h"

namespace kestrelon {

DirectInput::DirectInput(InputSinkFactory make_sink, LogSink& log)
    : make_sink_(std::move(make_sink)), log_(log) {}

} // namespace kestrelon
