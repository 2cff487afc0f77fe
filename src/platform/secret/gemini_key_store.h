#pragma once

// The user's Gemini API key in the desktop's credential store (the Secret
// Service: GNOME Keyring, KeePassXC, KWallet). The calls are asynchronous,
// so a slow or prompting keyring never stalls the GTK main thread; each
// callback runs on the main thread. The key itself is never logged.
//
//     store_gemini_key(key, [](Status done) { ... });
//     read_gemini_key([](Result<std::optional<std::string>> key) { ... });

#include "core/result.h"

#include <functional>
#include <optional>
#include <string>

namespace kestrelon {

void store_gemini_key(const std::string& key, std::function<void(Status)> done);
// Absent when no key is stored.
void read_gemini_key(std::function<void(Result<std::optional<std::string>>)> done);
// Succeeds also when no key was stored.
void delete_gemini_key(std::function<void(Status)> done);

} // namespace kestrelon
