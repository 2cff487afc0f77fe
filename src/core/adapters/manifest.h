#pragma once

// The adapter manifest: one small JSON file per tool recording what the
// install or repair wrote, so that the status can tell whether the bindings
// are still in place and restore can take them out again.

#include "core/adapters/adapter_context.h"
#include "core/adapters/config_files.h"
#include "core/result.h"
#include "core/vocabulary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

struct Manifest {
    std::uint8_t version = 1;
    std::string profile{};
    std::string config_path{};
    std::optional<std::string> backup_path = std::nullopt;
    bool original_existed = false;
    std::string installed_hash{};

    friend bool operator==(const Manifest&, const Manifest&) = default;
};

// Decodes the manifest JSON (keys in any order, unknown keys ignored,
// `backupPath` optional); errors read "Adapter manifest is invalid: " + why.
Result<Manifest> parse_manifest(std::string_view text);

// Checks a decoded manifest against the tool and its configuration path.
Status validate_manifest(const Manifest& manifest, Profile profile,
                         const std::filesystem::path& home,
                         const AdapterEnvironment& environment = {});

// Reads, decodes and validates the tool's manifest, e.g. failing with
// "Adapter manifest does not exist." when there is none.
Result<Manifest> load_manifest(ConfigFiles& files, Profile profile,
                               const std::filesystem::path& home,
                               const AdapterEnvironment& environment = {});

// Two-space JSON with the keys in their fixed order and no final newline.
// Fails with the writer's reason (a path that is not UTF-8).
Result<std::string> serialize_manifest(const Manifest& manifest);

} // namespace kestrelon
