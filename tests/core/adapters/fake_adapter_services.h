#pragma once

// In-memory stand-ins for the adapters' file access, process launcher and
// clock, with hooks to inject the failures and races the real ones only
// produce by accident.

#include "core/adapters/adapter_context.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrelon::testing {

class MemoryConfigFiles final : public ConfigFiles {
public:
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> symlinks; // path -> target
    std::map<std::string, std::string> write_failures;
    std::map<std::string, std::string> remove_failures;
    // Called before every write with the path about to be written.
    std::function<void(const std::string&)> before_write;
    std::vector<std::string> writes;

    Result<std::optional<std::string>> read_optional_file(const std::filesystem::path& path,
                                                          std::string_view label) override {
        if (symlinks.contains(path.string()))
            return fail(std::string(label) +
                        " is a symbolic link. Kestrelon will not replace it: " + path.string());
        auto found = files.find(path.string());
        if (found == files.end())
            return std::nullopt;
        return std::optional(found->second);
    }

    Status write_file_atomically(const std::filesystem::path& path,
                                 std::string_view content) override {
        if (before_write)
            before_write(path.string());
        if (symlinks.contains(path.string()))
            return fail("Refusing to replace symbolic link: " + path.string());
        if (auto failure = write_failures.find(path.string()); failure != write_failures.end())
            return fail(failure->second);
        writes.push_back(path.string());
        files[path.string()] = std::string(content);
        return {};
    }

    bool entry_exists(const std::filesystem::path& path) override {
        return files.contains(path.string()) || symlinks.contains(path.string());
    }

    Status remove_file(const std::filesystem::path& path) override {
        if (auto failure = remove_failures.find(path.string()); failure != remove_failures.end())
            return fail(failure->second);
        if (files.erase(path.string()) == 0 && symlinks.erase(path.string()) == 0)
            return fail("No such file or directory");
        return {};
    }
};

// Answers `--version` for the programs it knows; every other one cannot start.
// `files` names the file a program starts (itself when absent), so that two
// names of one file can be told apart from two files.
class ScriptedLauncher final : public ProcessLauncher {
public:
    std::map<std::string, Result<FinishedProcess>> programs;
    std::map<std::string, ExecutableFile> files;
    std::vector<std::string> started;
    std::vector<std::chrono::milliseconds> deadlines;
    // The status list detects the three tools at the same time.
    std::mutex mutex;

    std::optional<ExecutableFile> locate(const ProcessRequest& request) override {
        std::lock_guard lock(mutex);
        if (auto file = files.find(request.program); file != files.end())
            return file->second;
        if (!programs.contains(request.program))
            return std::nullopt;
        return ExecutableFile{.path = request.program};
    }

    Result<FinishedProcess> run_to_completion(const ProcessRequest& request) override {
        std::lock_guard lock(mutex);
        started.push_back(request.program);
        deadlines.push_back(request.deadline);
        auto found = programs.find(request.program);
        if (found == programs.end())
            return fail("No such file or directory");
        return found->second;
    }

    void answer(const std::string& program, std::string output, int exit_code = 0) {
        programs.insert_or_assign(program, FinishedProcess{exit_code, std::move(output), {}});
    }
};

class FixedClock final : public EpochClock {
public:
    Result<std::uint64_t> now = 1'700'000'000'123ULL;
    // Called whenever the time is taken: the moment an operation has planned
    // and is about to write.
    std::function<void()> when_read;

    Result<std::uint64_t> milliseconds_since_epoch() override {
        if (when_read)
            when_read();
        return now;
    }
};

struct FakeAdapterServices {
    std::shared_ptr<MemoryConfigFiles> files = std::make_shared<MemoryConfigFiles>();
    std::shared_ptr<ScriptedLauncher> launcher = std::make_shared<ScriptedLauncher>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    AdapterEnvironment environment{.home = "/home/u", .path = "/usr/bin", .shell = "/bin/zsh"};

    AdapterContext context() const { return {environment, files, launcher, clock}; }
};

} // namespace kestrelon::testing
