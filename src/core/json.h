#pragma once

// Records cross the command bridge with their members in a fixed order, so
// the product's JSON values keep insertion order. (The Claude key binding
// file is the one place that wants sorted members; it uses nlohmann::json.)

#include <nlohmann/json.hpp>

namespace kestrelon {
using Json = nlohmann::ordered_json;
}
