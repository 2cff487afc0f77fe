#include "core/json.h"
#include "core/log_sink.h"
#include "core/settings/settings_registry.h"
#include "platform/posix/posix_settings_file_io.h"
#include "platform/posix/thread_debounce_timer.h"
#include "platform/posix/unique_fd.h"

#include "tests/app/backend/temporary_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrelon {
namespace {

TEST(PosixSettingsFileIo, WritesAtomicallyAndReadsBack) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto path = environment.root() / "new" / "dir" / "settings.json";
    EXPECT_EQ(io.read(path).value(), std::nullopt) << "missing file";
    ASSERT_TRUE(io.write_atomically(path, "{\"a\": 1}\n"));
    EXPECT_EQ(io.read(path).value(), "{\"a\": 1}\n");
    ASSERT_TRUE(io.write_atomically(path, "{}\n"));
    EXPECT_EQ(io.read(path).value(), "{}\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PosixSettingsFileIo, FailureNamesThePath) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto target = environment.root() / "settings.json";
    std::filesystem::create_directories(target); // a directory cannot be replaced by a file
    Status written = io.write_atomically(target, "{}");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Refusing to replace " + target.string() + ": not a regular file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(environment.root()),
                            std::filesystem::directory_iterator()),
              3)
        << "home, bin, settings.json: no temporary file left behind";
}

mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(PosixSettingsFileIo, NonRegularFilesAreUnreadable) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto fifo = environment.root() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer comes: start-up hung here.
    auto read = std::async(std::launch::async, [&] { return io.read(fifo); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "reading a FIFO must not block";
    const Result<std::optional<std::string>> not_regular = fail("not a regular file");
    EXPECT_EQ(read.get(), not_regular);
    EXPECT_EQ(io.read(environment.root()), not_regular) << "a directory";
}

TEST(PosixSettingsFileIo, SaveKeepsTheModeAndNewFilesFollowTheUmask) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto private_file = environment.root() / "private.json";
    ASSERT_TRUE(io.write_atomically(private_file, "{}\n"));
    ASSERT_EQ(::chmod(private_file.c_str(), 0600), 0);
    ASSERT_TRUE(io.write_atomically(private_file, "{\"a\": 1}\n"));
    EXPECT_EQ(mode_of(private_file), 0600u);

    const mode_t previous = ::umask(077);
    Status created = io.write_atomically(environment.root() / "new.json", "{}\n");
    ::umask(previous);
    ASSERT_TRUE(created) << created.error();
    EXPECT_EQ(mode_of(environment.root() / "new.json"), 0600u);
}

TEST(PosixSettingsFileIo, SaveWritesThroughASymlinkToItsTarget) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto dotfiles = environment.root() / "dotfiles";
    const auto data = environment.root() / "data";
    std::filesystem::create_directories(dotfiles);
    std::filesystem::create_directories(data);
    const auto target = dotfiles / "kestrelon-settings.json";
    const auto link = data / "kestrelon-settings.json";
    std::filesystem::create_symlink("../dotfiles/kestrelon-settings.json", link);

    ASSERT_TRUE(io.write_atomically(link, "{\"a\": 1}\n")) << "a dangling link creates its target";
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(io.write_atomically(link, "{\"a\": 2}\n"));

    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(io.read(link).value(), "{\"a\": 2}\n");
    EXPECT_EQ(io.read(target).value(), "{\"a\": 2}\n");
    EXPECT_EQ(mode_of(target), 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dotfiles),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file left beside the target";
}

// A unix socket bound at `path`; the descriptor stays open for the test.
UniqueFd bind_socket(const std::filesystem::path& path) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    return fd;
}

// Run as root, a save through a link to /dev/null replaced the device with a
// regular file. A save goes through a link only to a regular file or to
// nothing yet; the link's target and the link stay as they were.
TEST(PosixSettingsFileIo, SaveRefusesAnythingButARegularFileOrNothing) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto root = environment.root();
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(root / "directory");
    UniqueFd socket = bind_socket(root / "socket");
    std::vector<std::string> targets{"fifo", "directory", "socket"};
    // A device node of our own (the null device's numbers): only root may make one.
    if (::mknod((root / "null").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
        targets.emplace_back("null");
    for (const std::string& name : targets) {
        const auto target = root / name;
        const auto type = std::filesystem::symlink_status(target).type();
        const auto link = root / ("link-to-" + name);
        std::filesystem::create_symlink(target, link);
        EXPECT_EQ(io.write_atomically(link, "{}\n"),
                  Status(fail("Refusing to save " + link.string() +
                              " through its link: " + target.string() + " is not a regular file")))
            << name;
        EXPECT_EQ(std::filesystem::symlink_status(target).type(), type) << name;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << name;
    }
    const auto chain = root / "link-to-link";
    std::filesystem::create_symlink(root / "link-to-fifo", chain);
    EXPECT_FALSE(io.write_atomically(chain, "{}\n")) << "two links to a FIFO";
    EXPECT_EQ(
        io.write_atomically(root / "fifo", "{}\n"),
        Status(fail("Refusing to replace " + (root / "fifo").string() + ": not a regular file")));
    EXPECT_TRUE(std::filesystem::is_fifo(root / "fifo"));
    for (const auto& entry : std::filesystem::directory_iterator(root))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

std::uint64_t now_ms() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

void write_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string read_file(const std::filesystem::path& path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    return bytes.str();
}

TEST(PosixSettingsFileIo, MoveAsideKeepsTheFileAndItsModeAndReplacesNothing) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto directory = environment.root() / "data";
    std::filesystem::create_directories(directory);
    const auto file = directory / "kestrelon-settings.json";
    write_file(file, R"({"a": 1,})", 0640);

    // Copies of every name the next 200 ms could give are there already.
    const std::uint64_t before = now_ms();
    constexpr std::uint64_t kTaken = 200;
    for (std::uint64_t ms = before; ms < before + kTaken; ++ms)
        write_file(directory / ("kestrelon-settings.json.unreadable-" + std::to_string(ms)),
                   "earlier");
    auto aside = io.move_aside(file);
    ASSERT_TRUE(aside) << aside.error();
    const std::regex name(R"(kestrelon-settings\.json\.unreadable-(\d+))");
    std::smatch match;
    const std::string file_name = aside->filename().string();
    ASSERT_TRUE(std::regex_match(file_name, match, name)) << *aside;
    EXPECT_GE(std::stoull(match[1]), before + kTaken);
    EXPECT_EQ(aside->parent_path(), directory);
    EXPECT_EQ(read_file(*aside), R"({"a": 1,})");
    EXPECT_EQ(mode_of(*aside), 0640u);
    EXPECT_FALSE(std::filesystem::exists(file));
    for (std::uint64_t ms = before; ms < before + kTaken; ++ms)
        ASSERT_EQ(
            read_file(directory / ("kestrelon-settings.json.unreadable-" + std::to_string(ms))),
            "earlier");

    // Through a link the file it names moves; the link stays for the next save.
    const auto target = environment.root() / "dotfiles.json";
    write_file(target, "[]");
    std::filesystem::create_symlink(target, file);
    aside = io.move_aside(file);
    ASSERT_TRUE(aside) << aside.error();
    EXPECT_EQ(aside->parent_path(), environment.root());
    EXPECT_EQ(read_file(*aside), "[]");
    EXPECT_TRUE(std::filesystem::is_symlink(file));

    // Anything but a regular file stays where it is.
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(io.move_aside(file));
    EXPECT_TRUE(std::filesystem::is_fifo(file));
}

// A kill -9 during a save left its temporary file for good.
TEST(PosixSettingsFileIo, StaleTemporaryFilesAreRemovedOnceNoSaveRuns) {
    testing::TemporaryEnvironment environment;
    PosixSettingsFileIo io;
    const auto directory = environment.root() / "data";
    std::filesystem::create_directories(directory);
    const auto file = directory / "kestrelon-settings.json";
    const std::vector<std::string> kept{
        "kestrelon-settings.json",         ".kestrelon-settings.json.lock",
        ".kestrelon-settings.json.Ab3dE",  ".kestrelon-settings.json.Ab3dE9x",
        ".kestrelon-settings.json.Ab-dE9", ".other.json.Ab3dE9"};
    for (const std::string& name : kept)
        write_file(directory / name, "{}");
    const auto stale = directory / ".kestrelon-settings.json.Ab3dE9";
    write_file(stale, "{\"half");

    // A save in flight holds the lock while its temporary file exists.
    auto held = io.lock(file);
    ASSERT_TRUE(held) << held.error();
    auto sweep = std::async(std::launch::async, [&] { io.remove_stale_temporaries(file); });
    EXPECT_EQ(sweep.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_TRUE(std::filesystem::exists(stale)) << "removed while a save held the lock";
    held->reset();
    ASSERT_EQ(sweep.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    EXPECT_FALSE(std::filesystem::exists(stale));
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(directory / name)) << name;
}

// Never fires: each save in the test is explicit.
struct IdleTimer final : DebounceTimer {
    void arm(std::chrono::milliseconds, std::function<void()>) override {}
};

// The app and kestrelon-cli save into one file at the same moment: with the
// whole memory written over the file, each save dropped the other's keys.
TEST(SettingsStoreAcrossProcesses, ConcurrentSavesLoseNoKey) {
    testing::TemporaryEnvironment environment;
    const auto directory = environment.root() / "data" / "dev.kestrelon.app";
    constexpr int kProcesses = 3;
    constexpr int kSaves = 40;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(gate[1]);
            char go;
            if (::read(gate[0], &go, 1) < 0) // all start when the parent closes the gate
                ::_exit(3);
            StreamLogSink log(stderr, stderr);
            SettingsRegistry registry(
                directory, std::make_shared<PosixSettingsFileIo>(),
                [] { return std::make_unique<IdleTimer>(); }, log);
            auto store = registry.open(kSettingsFileName);
            if (!store)
                ::_exit(2);
            for (int save = 0; save < kSaves; ++save) {
                (*store)->set("p" + std::to_string(process) + "-" + std::to_string(save), save);
                if (!(*store)->save())
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const Json saved = Json::parse(read_file(directory / kSettingsFileName));
    EXPECT_EQ(saved.size(), std::size_t{kProcesses * kSaves});
    for (int process = 0; process < kProcesses; ++process) {
        for (int save = 0; save < kSaves; ++save)
            EXPECT_EQ(saved.value("p" + std::to_string(process) + "-" + std::to_string(save), -1),
                      save);
    }
}

TEST(ThreadDebounceTimer, LatestArmingWins) {
    ThreadDebounceTimer timer;
    std::promise<int> fired;
    int superseded_runs = 0;
    timer.arm(std::chrono::milliseconds(50), [&] { ++superseded_runs; });
    timer.arm(std::chrono::milliseconds(1), [&] { fired.set_value(2); });
    auto result = fired.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), 2);
    EXPECT_EQ(superseded_runs, 0);
}

TEST(ThreadDebounceTimer, DestructionDropsAPendingFiring) {
    bool ran = false;
    {
        ThreadDebounceTimer timer;
        timer.arm(std::chrono::hours(1), [&] { ran = true; });
    }
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace kestrelon
