#include "platform/posix/executable_directory.h"

#include <filesystem>
#include <system_error>

namespace kestrelon {

Result<std::string> executable_directory() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return fail("Could not locate the Kestrelon executable: " + error.message());
    return exe.parent_path().string();
}

} // namespace kestrelon
