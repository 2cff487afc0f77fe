#pragma once

// A throwaway data directory and home for one test: XDG_DATA_HOME and HOME
// point into a fresh temporary directory (PATH at an empty one, so no tool is
// found) and are put back afterwards.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace kestrelon::testing {

class TemporaryEnvironment {
public:
    TemporaryEnvironment() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrelon-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "home");
        std::filesystem::create_directories(root_ / "bin");
        set("XDG_DATA_HOME", (root_ / "data").string());
        set("HOME", (root_ / "home").string());
        set("PATH", (root_ / "bin").string());
    }
    ~TemporaryEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TemporaryEnvironment(const TemporaryEnvironment&) = delete;
    TemporaryEnvironment& operator=(const TemporaryEnvironment&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path data_directory() const { return root_ / "data" / "dev.kestrelon.app"; }
    std::filesystem::path settings_file() const {
        return data_directory() / "kestrelon-settings.json";
    }

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace kestrelon::testing
