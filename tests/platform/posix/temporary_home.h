#pragma once

// A throwaway home directory with helpers to place files, symbolic links and
// fake tool executables in it; removed again at the end of the test.

#include "core/adapters/adapter_context.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace kestrelon::testing {

class TemporaryHome {
public:
    TemporaryHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrelon-XXXXXX");
        root_ = ::mkdtemp(pattern.data());
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    ~TemporaryHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path operator/(std::string_view relative) const { return root_ / relative; }

    void write(std::string_view relative, std::string_view bytes) const {
        auto target = root_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string read(std::string_view relative) const {
        std::ifstream file(root_ / relative, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    // An executable shell script at `relative` (e.g. "bin/claude").
    void script(std::string_view relative, std::string_view body) const {
        write(relative, "#!/bin/sh\n" + std::string(body) + "\n");
        std::filesystem::permissions(root_ / relative, std::filesystem::perms::owner_all);
    }

    // A fake tool printing `version` on standard output.
    void tool(std::string_view relative, std::string_view version) const {
        script(relative, "echo '" + std::string(version) + "'");
    }

private:
    std::filesystem::path root_;
};

} // namespace kestrelon::testing
