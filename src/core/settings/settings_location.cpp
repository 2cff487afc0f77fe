#include "core/settings/settings_location.h"

namespace kestrelon {
namespace {

std::optional<std::filesystem::path> absolute_variable(const EnvironmentLookup& environment,
                                                       std::string_view name) {
    std::optional<std::string> value = environment(name);
    if (!value || value->empty())
        return std::nullopt;
    std::filesystem::path path(*value);
    if (!path.is_absolute())
        return std::nullopt;
    return path;
}

} // namespace

Result<std::filesystem::path> application_data_directory(const EnvironmentLookup& environment) {
    if (auto data_home = absolute_variable(environment, "XDG_DATA_HOME"))
        return *data_home / kApplicationIdentifier;
    if (auto home = absolute_variable(environment, "HOME"))
        return *home / ".local" / "share" / kApplicationIdentifier;
    return fail("Could not determine the application data directory: neither XDG_DATA_HOME "
                "nor HOME is set to an absolute path");
}

} // namespace kestrelon
