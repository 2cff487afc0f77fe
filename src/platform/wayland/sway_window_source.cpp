#include "platform/wayland/sway_window_source.h"

#include "core/json.h"
#include "platform/posix/process_executable.h"
#include "platform/posix/unique_fd.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace kestrelon {
namespace {

constexpr std::string_view kMagic = "i3-ipc";
constexpr std::uint32_t kSubscribe = 2;
constexpr std::uint32_t kGetTree = 4;
constexpr std::uint32_t kWindowEvent = 0x80000003;

struct Message {
    std::uint32_t type = 0;
    std::string payload;
};

Result<UniqueFd> connect_to(const std::string& path) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!fd || path.size() >= sizeof address.sun_path)
        return fail("cannot reach sway's IPC socket " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return fail("cannot reach sway's IPC socket " + path + ": " + std::strerror(errno));
    return fd;
}

bool write_all(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool read_all(int fd, char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, into + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool send_message(int fd, std::uint32_t type, std::string_view payload) {
    std::string bytes(kMagic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    bytes.append(payload);
    return write_all(fd, bytes);
}

std::optional<Message> read_message(int fd) {
    std::array<char, kMagic.size() + 8> header{};
    if (!read_all(fd, header.data(), header.size()) ||
        std::string_view(header.data(), kMagic.size()) != kMagic)
        return std::nullopt;
    Message message;
    std::uint32_t length = 0;
    std::memcpy(&length, header.data() + kMagic.size(), sizeof length);
    std::memcpy(&message.type, header.data() + kMagic.size() + 4, sizeof message.type);
    message.payload.resize(length);
    if (!read_all(fd, message.payload.data(), length))
        return std::nullopt;
    return message;
}

std::string text_member(const Json& node, const char* name) {
    auto found = node.find(name);
    return found != node.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A window of the tree as the rules want it: its title and its owner.
ForegroundWindow window_of(const Json& node) {
    ForegroundWindow window;
    window.title = text_member(node, "name");
    auto pid = node.find("pid");
    if (pid != node.end() && pid->is_number_integer() && pid->get<long>() > 0) {
        window.pid = pid->get<unsigned long>();
        window.executable_name = executable_name_of(*window.pid);
    }
    if (auto id = node.find("id"); id != node.end() && id->is_number_integer())
        window.window_id = id->get<std::uint64_t>();
    if (!window.executable_name) {
        std::string app_id = text_member(node, "app_id");
        if (app_id.empty()) {
            auto properties = node.find("window_properties");
            if (properties != node.end() && properties->is_object())
                app_id = text_member(*properties, "class");
        }
        if (!app_id.empty())
            window.executable_name = app_id;
    }
    return window;
}

bool is_window(const Json& node) {
    auto type = node.find("type");
    return type != node.end() && type->is_string() && (*type == "con" || *type == "floating_con") &&
           node.contains("pid");
}

const Json* focused_node(const Json& node) {
    auto focused = node.find("focused");
    if (focused != node.end() && focused->is_boolean() && focused->get<bool>())
        return &node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        auto list = node.find(children);
        if (list == node.end() || !list->is_array())
            continue;
        for (const Json& child : *list) {
            if (const Json* found = focused_node(child))
                return found;
        }
    }
    return nullptr;
}

} // namespace

struct SwayWindowSource::State {
    UniqueFd events;
    std::mutex mutex;
    std::optional<ForegroundWindow> window;
    std::int64_t window_id = -1;
    std::thread reader;
    // The focus watches, told after each change of the focused window; a
    // watch leaves under this lock, so it is never told after it left.
    std::mutex watchers_mutex;
    std::map<std::uint64_t, FocusChangeHandler> watchers;
    std::uint64_t next_watcher = 0;

    void tell_watchers() {
        std::lock_guard guard(watchers_mutex);
        for (const auto& [id, handler] : watchers)
            handler();
    }

    void set(const Json& node) {
        std::lock_guard guard(mutex);
        window = window_of(node);
        window_id = node.value("id", std::int64_t{-1});
    }

    void on_window_event(const Json& event) {
        const std::string change = text_member(event, "change");
        auto container = event.find("container");
        if (container == event.end() || !container->is_object())
            return;
        const std::int64_t id = container->value("id", std::int64_t{-2});
        if (change == "focus") {
            set(*container);
            tell_watchers();
            return;
        }
        {
            std::lock_guard guard(mutex);
            if (id != window_id)
                return;
            if (change == "title")
                window = window_of(*container);
            else if (change == "close")
                window.reset();
            else
                return;
        }
        tell_watchers();
    }

    void read_events() {
        while (auto message = read_message(events.get())) {
            if (message->type != kWindowEvent)
                continue;
            Json event = Json::parse(message->payload, nullptr, false);
            if (event.is_object())
                on_window_event(event);
        }
        // sway went away: nobody can be named any more.
        std::lock_guard guard(mutex);
        window.reset();
    }
};

Result<std::unique_ptr<SwayWindowSource>> SwayWindowSource::open(const std::string& socket_path) {
    auto state = std::make_unique<State>();
    state->events = TRY(connect_to(socket_path));
    if (!send_message(state->events.get(), kSubscribe, R"(["window"])"))
        return fail("sway refused the window event subscription");
    auto subscribed = read_message(state->events.get());
    if (!subscribed || subscribed->payload.find("true") == std::string::npos)
        return fail("sway refused the window event subscription");
    UniqueFd query = TRY(connect_to(socket_path));
    std::optional<Message> tree;
    if (send_message(query.get(), kGetTree, ""))
        tree = read_message(query.get());
    if (tree) {
        Json root = Json::parse(tree->payload, nullptr, false);
        if (const Json* focused = root.is_object() ? focused_node(root) : nullptr;
            focused && is_window(*focused))
            state->set(*focused);
    }
    State* reading = state.get();
    state->reader = std::thread([reading] { reading->read_events(); });
    return std::unique_ptr<SwayWindowSource>(new SwayWindowSource(std::move(state)));
}

SwayWindowSource::SwayWindowSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

SwayWindowSource::~SwayWindowSource() {
    // Wakes the reader from its read(); it sees the end and returns.
    ::shutdown(state_->events.get(), SHUT_RDWR);
    state_->reader.join();
}

std::optional<ForegroundWindow> SwayWindowSource::foreground_window() {
    std::lock_guard guard(state_->mutex);
    return state_->window;
}

namespace {

class SwayFocusWatch final : public FocusWatch {
public:
    SwayFocusWatch(std::mutex& mutex, std::map<std::uint64_t, FocusChangeHandler>& watchers,
                   std::uint64_t id)
        : mutex_(mutex), watchers_(watchers), id_(id) {}
    ~SwayFocusWatch() override {
        std::lock_guard guard(mutex_);
        watchers_.erase(id_);
    }
    SwayFocusWatch(const SwayFocusWatch&) = delete;
    SwayFocusWatch& operator=(const SwayFocusWatch&) = delete;

private:
    std::mutex& mutex_;
    std::map<std::uint64_t, FocusChangeHandler>& watchers_;
    std::uint64_t id_;
};

} // namespace

std::unique_ptr<FocusWatch> SwayWindowSource::watch_focus(FocusChangeHandler on_change) {
    std::lock_guard guard(state_->watchers_mutex);
    const std::uint64_t id = state_->next_watcher++;
    state_->watchers.emplace(id, std::move(on_change));
    return std::make_unique<SwayFocusWatch>(state_->watchers_mutex, state_->watchers, id);
}

} // namespace kestrelon
