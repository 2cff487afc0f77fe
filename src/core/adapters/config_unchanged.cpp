#include "core/adapters/config_files.h"

namespace kestrelon {

Result<bool> config_unchanged(ConfigFiles& files, const std::filesystem::path& path, bool existed,
                              std::string_view bytes) {
    auto current = TRY(files.read_optional_file(path, read_label::kToolConfig));
    if (current.has_value() != existed)
        return false;
    return !current || *current == bytes;
}

} // namespace kestrelon
