#include "platform/gnome/portal_remote_desktop.h"

#include "platform/gnome/gdbus_call.h"
#include "platform/gnome/remote_desktop_device.h"
#include "platform/gnome/restore_token_file.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace kestrelon {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";
constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";
constexpr guint32 kKeyboardAndPointer = 1 | 2;
constexpr guint32 kPersistUntilRevoked = 2;
constexpr guint32 kFirstVersionThatPersists = 2;
// A Request's Response codes; 2 is the interaction ending some other way.
constexpr guint32 kSucceeded = 0;
constexpr guint32 kUserCancelled = 1;
constexpr std::uint32_t kWarmUpKey = 42; // evdev KEY_LEFTSHIFT: types nothing
constexpr std::uint32_t kVerticalAxis = 0;
// The first call may start the portal and its GNOME backend.
constexpr int kPortalCallTimeoutMs = 30000;

GVariant* no_options() {
    return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
}

// The calls of the allowed session, from every sink; it is replaced when the
// user allows a new session, so sinks opened earlier keep working.
class PortalLink final : public RemoteDesktopSession {
public:
    ~PortalLink() override { close(); }

    void open(GDBusConnection* bus, std::string handle) {
        std::lock_guard lock(mutex_);
        bus_ = G_DBUS_CONNECTION(g_object_ref(bus));
        handle_ = std::move(handle);
    }
    void close() {
        std::lock_guard lock(mutex_);
        if (bus_)
            g_object_unref(bus_);
        bus_ = nullptr;
        handle_ = "/";
    }

    SessionCall key(std::uint32_t code, bool down) const override {
        return {"NotifyKeyboardKeycode",
                g_variant_new("(o@a{sv}iu)", handle().c_str(), no_options(),
                              static_cast<gint32>(code), static_cast<guint32>(down))};
    }
    SessionCall button(std::uint32_t code, bool down) const override {
        return {"NotifyPointerButton",
                g_variant_new("(o@a{sv}iu)", handle().c_str(), no_options(),
                              static_cast<gint32>(code), static_cast<guint32>(down))};
    }
    SessionCall wheel(std::int32_t steps) const override {
        return {"NotifyPointerAxisDiscrete",
                g_variant_new("(o@a{sv}ui)", handle().c_str(), no_options(), kVerticalAxis, steps)};
    }
    SessionCall motion(std::int32_t dx, std::int32_t dy) const override {
        return {"NotifyPointerMotion",
                g_variant_new("(o@a{sv}dd)", handle().c_str(), no_options(),
                              static_cast<double>(dx), static_cast<double>(dy))};
    }

    Status send(std::vector<SessionCall>& calls) override {
        std::lock_guard lock(mutex_);
        if (!bus_) {
            discard_session_calls(calls);
            return fail(std::string(kRemoteInteractionRefusedText));
        }
        return send_session_calls(
            calls, [this](const char* method, GVariant* parameters) -> Status {
                GVariant* reply = TRY(
                    call_dbus(bus_, kPortalName, kPortalPath, kRemoteDesktop, method, parameters));
                g_variant_unref(reply);
                return {};
            });
    }

private:
    std::string handle() const {
        std::lock_guard lock(mutex_);
        return handle_;
    }

    mutable std::mutex mutex_;
    GDBusConnection* bus_ = nullptr;
    std::string handle_ = "/"; // a valid object path while no session is open
};

// The portal's answer to one request.
struct Response {
    guint32 code = kUserCancelled;
    GVariant* results = nullptr; // a{sv}, owned

    Response() = default;
    Response(Response&& other) noexcept
        : code(other.code), results(std::exchange(other.results, nullptr)) {}
    Response(const Response&) = delete;
    Response& operator=(const Response&) = delete;
    Response& operator=(Response&&) = delete;
    ~Response() {
        if (results)
            g_variant_unref(results);
    }
};

} // namespace

// One run of the dialog on its own thread: the requests, each answered by a
// Response signal on a path the request's token names, waited for on this
// thread's main context (which stop() wakes).
class PortalDialog {
public:
    PortalDialog(GDBusConnection* bus, GMainContext* context, const std::atomic<bool>& stopping)
        : bus_(bus), context_(context), stopping_(stopping) {}

    // Calls `method` with the parameters `make` builds around a fresh
    // handle token, and waits for the portal's answer; nullopt when the app
    // stops first.
    Result<std::optional<Response>>
    request(const char* method, const std::function<GVariant*(const char* token)>& make) {
        const std::string token = "kestrelon" + std::to_string(++requests_);
        const std::string path = request_path(token);
        std::optional<Response> answer;
        guint subscription = g_dbus_connection_signal_subscribe(
            bus_, nullptr, kRequestInterface, "Response", path.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answer, nullptr);
        auto called = call_dbus(bus_, kPortalName, kPortalPath, kRemoteDesktop, method,
                                make(token.c_str()), G_VARIANT_TYPE("(o)"), kPortalCallTimeoutMs);
        if (called) {
            g_variant_unref(*called);
            wait_until([&answer] { return answer.has_value(); });
        }
        g_dbus_connection_signal_unsubscribe(bus_, subscription);
        if (!called)
            return fail(called.error());
        if (!answer)
            return std::optional<Response>{};
        return answer;
    }

    // Iterates this thread's context until `done` or the app stops.
    void wait_until(const std::function<bool()>& done) {
        while (!done() && !stopping_)
            g_main_context_iteration(context_, TRUE);
    }

private:
    // /org/freedesktop/portal/desktop/request/<our unique name, ':' dropped
    // and '.' as '_'>/<token>: where the portal answers a request.
    std::string request_path(const std::string& token) const {
        std::string sender = g_dbus_connection_get_unique_name(bus_) + 1;
        for (char& c : sender) {
            if (c == '.')
                c = '_';
        }
        return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    }

    static void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                            const gchar*, GVariant* parameters, gpointer data) {
        auto& answer = *static_cast<std::optional<Response>*>(data);
        answer.emplace();
        g_variant_get(parameters, "(u@a{sv})", &answer->code, &answer->results);
    }

    GDBusConnection* bus_;
    GMainContext* context_;
    const std::atomic<bool>& stopping_;
    unsigned requests_ = 0;
};

namespace {

guint32 portal_version(GDBusConnection* bus) {
    auto reply = call_dbus(bus, kPortalName, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kRemoteDesktop, "version"), G_VARIANT_TYPE("(v)"),
                           kPortalCallTimeoutMs);
    if (!reply)
        return 1;
    GVariant* value = nullptr;
    g_variant_get(*reply, "(v)", &value);
    guint32 version =
        g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value) : 1;
    g_variant_unref(value);
    g_variant_unref(*reply);
    return version;
}

std::optional<std::string> text_result(const Response& response, const char* key) {
    if (!response.results)
        return std::nullopt;
    GVariant* value = g_variant_lookup_value(response.results, key, nullptr);
    if (!value)
        return std::nullopt;
    std::optional<std::string> text;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
        g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH))
        text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return text;
}

// Options holding the request's handle token; more may be added.
struct Options {
    explicit Options(const char* token) {
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
        add("handle_token", g_variant_new_string(token));
    }
    void add(const char* key, GVariant* value) {
        g_variant_builder_add(&builder, "{sv}", key, value);
    }
    GVariantBuilder builder;
};

// How one step of the dialog ended: the step's result, or the consent the
// whole run ends with (refused, failed, or nullopt when the app stopped).
template <typename T> using Step = std::variant<T, std::optional<InputConsent>>;

InputConsent failed(std::string detail) {
    return InputConsent{InputConsentState::Failed, std::move(detail)};
}

// The session's handle.
Step<std::string> create_session(PortalDialog& dialog) {
    auto created = dialog.request("CreateSession", [](const char* token) {
        Options options(token);
        options.add("session_handle_token", g_variant_new_string(token));
        return g_variant_new("(a{sv})", &options.builder);
    });
    if (!created)
        return failed(created.error());
    if (!*created)
        return std::nullopt;
    std::optional<std::string> handle = text_result(**created, "session_handle");
    if ((*created)->code != kSucceeded || !handle)
        return failed("the portal would not create a session");
    return *handle;
}

// The keyboard and the pointer, kept until revoked where the portal can
// (with the last run's restore token, when there is one).
Step<bool> select_devices(PortalDialog& dialog, const std::string& handle, bool persists,
                          const std::optional<std::string>& restore_token) {
    auto selected = dialog.request("SelectDevices", [&](const char* token) {
        Options options(token);
        options.add("types", g_variant_new_uint32(kKeyboardAndPointer));
        if (persists) {
            options.add("persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
            if (restore_token)
                options.add("restore_token", g_variant_new_string(restore_token->c_str()));
        }
        return g_variant_new("(oa{sv})", handle.c_str(), &options.builder);
    });
    if (!selected)
        return failed(selected.error());
    if (!*selected)
        return std::nullopt;
    if ((*selected)->code != kSucceeded)
        return failed("the portal refused the keyboard and pointer");
    return true;
}

// GNOME's dialog: the new restore token once the user allows it (empty
// where the portal gives none). The user cancelling it is a refusal; the
// dialog ending any other way, a failure to ask.
Step<std::string> start_session(PortalDialog& dialog, const std::string& handle) {
    auto started = dialog.request("Start", [&](const char* token) {
        Options options(token);
        return g_variant_new("(osa{sv})", handle.c_str(), "", &options.builder);
    });
    if (!started)
        return failed(started.error());
    if (!*started)
        return std::nullopt;
    if ((*started)->code == kUserCancelled)
        return InputConsent{InputConsentState::Refused, ""};
    if ((*started)->code != kSucceeded)
        return failed("the portal's dialog ended with an error");
    return text_result(**started, "restore_token").value_or("");
}

// Calls `on_close` when the portal closes the session (the user stopped it).
class ClosedWatch {
public:
    ClosedWatch(GDBusConnection* bus, const std::string& handle) : bus_(bus) {
        subscription_ = g_dbus_connection_signal_subscribe(
            bus, nullptr, kSessionInterface, "Closed", handle.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               gpointer data) { *static_cast<bool*>(data) = true; },
            &closed_, nullptr);
    }
    ~ClosedWatch() { g_dbus_connection_signal_unsubscribe(bus_, subscription_); }
    bool closed() const { return closed_; }

private:
    GDBusConnection* bus_;
    guint subscription_ = 0;
    bool closed_ = false;
};

} // namespace

struct PortalRemoteDesktop::State {
    State(std::filesystem::path token_path, LogSink* log_sink)
        : restore_token(std::move(token_path)), log(log_sink) {}

    RestoreTokenFile restore_token;
    LogSink* log;
    std::shared_ptr<PortalLink> link = std::make_shared<PortalLink>();
    std::atomic<bool> stopping{false};

    mutable std::mutex mutex;
    std::condition_variable answered;
    InputConsent consent;
    std::function<void(const InputConsent&)> callback;
    std::thread worker;
    GMainContext* context = nullptr; // the worker's, while it waits

    void set(InputConsent next) {
        std::function<void(const InputConsent&)> tell;
        {
            std::lock_guard lock(mutex);
            consent = next;
            tell = callback;
        }
        answered.notify_all();
        if (tell)
            tell(next);
    }
};

std::shared_ptr<PortalRemoteDesktop>
PortalRemoteDesktop::create(std::filesystem::path restore_token_file, LogSink* log) {
    return std::shared_ptr<PortalRemoteDesktop>(
        new PortalRemoteDesktop(std::move(restore_token_file), log));
}

PortalRemoteDesktop::PortalRemoteDesktop(std::filesystem::path restore_token_file, LogSink* log)
    : state_(std::make_unique<State>(std::move(restore_token_file), log)) {}

PortalRemoteDesktop::~PortalRemoteDesktop() {
    std::thread worker;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        if (state_->context)
            g_main_context_wakeup(state_->context);
        worker = std::move(state_->worker);
    }
    if (worker.joinable())
        worker.join();
}

InputConsent PortalRemoteDesktop::consent() const {
    std::lock_guard lock(state_->mutex);
    return state_->consent;
}

void PortalRemoteDesktop::on_change(std::function<void(const InputConsent&)> callback) {
    std::lock_guard lock(state_->mutex);
    state_->callback = std::move(callback);
}

void PortalRemoteDesktop::ask() {
    std::thread finished;
    {
        std::lock_guard lock(state_->mutex);
        const InputConsentState now = state_->consent.state;
        if (now == InputConsentState::Asking || now == InputConsentState::Allowed ||
            state_->stopping)
            return;
        state_->consent = InputConsent{InputConsentState::Asking, ""};
        finished = std::move(state_->worker); // a refused run has ended
    }
    if (finished.joinable())
        finished.join();
    state_->set(InputConsent{InputConsentState::Asking, ""});
    std::lock_guard lock(state_->mutex);
    state_->worker = std::thread([this] { run_dialog(); });
}

InputSinkFactory PortalRemoteDesktop::sinks(ConsentWait wait) {
    return remote_desktop_sinks([self = shared_from_this(),
                                 wait]() -> Result<std::shared_ptr<RemoteDesktopSession>> {
        if (wait == ConsentWait::AskAndWait && self->consent().state == InputConsentState::NotAsked)
            self->ask();
        std::unique_lock lock(self->state_->mutex);
        if (wait == ConsentWait::AskAndWait) {
            self->state_->answered.wait(
                lock, [&] { return self->state_->consent.state != InputConsentState::Asking; });
        }
        if (self->state_->consent.state != InputConsentState::Allowed)
            return fail(input_consent_text(self->state_->consent));
        return std::static_pointer_cast<RemoteDesktopSession>(self->state_->link);
    });
}

// The dialog's thread: one session from CreateSession to its end (the user
// refusing, the portal closing it, or the app stopping).
void PortalRemoteDesktop::run_dialog() {
    State& state = *state_;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    {
        std::lock_guard lock(state.mutex);
        state.context = context;
    }
    std::optional<InputConsent> outcome;
    auto bus = open_private_session_bus();
    if (!bus) {
        outcome = failed(bus.error());
    } else {
        PortalDialog dialog(*bus, context, state.stopping);
        outcome = serve_session(dialog, *bus);
        g_dbus_connection_close_sync(*bus, nullptr, nullptr);
        g_object_unref(*bus);
    }
    {
        std::lock_guard lock(state.mutex);
        state.context = nullptr;
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (outcome && !state.stopping)
        state.set(*outcome);
}

// Asks, and while the user allows it serves the session until it closes.
std::optional<InputConsent> PortalRemoteDesktop::serve_session(PortalDialog& dialog,
                                                               GDBusConnection* bus) {
    State& state = *state_;
    const bool persists = portal_version(bus) >= kFirstVersionThatPersists;
    auto handle = create_session(dialog);
    if (auto* ended = std::get_if<std::optional<InputConsent>>(&handle))
        return *ended;
    const std::string& session = std::get<std::string>(handle);
    ClosedWatch watch(bus, session);
    auto selected = select_devices(dialog, session, persists,
                                   persists ? state.restore_token.read() : std::nullopt);
    if (auto* ended = std::get_if<std::optional<InputConsent>>(&selected))
        return *ended;
    auto started = start_session(dialog, session);
    if (auto* ended = std::get_if<std::optional<InputConsent>>(&started))
        return *ended;
    if (const std::string& token = std::get<std::string>(started); !token.empty()) {
        // Without it the dialog only shows again at the next start.
        if (Status stored = state.restore_token.write(token); !stored && state.log)
            state.log->error("⌨️ " + stored.error());
    }
    state.link->open(bus, session);
    std::vector<SessionCall> warm_up{state.link->key(kWarmUpKey, true),
                                     state.link->key(kWarmUpKey, false)};
    if (Status sent = state.link->send(warm_up); !sent) {
        state.link->close();
        return failed(sent.error());
    }
    state.set(InputConsent{InputConsentState::Allowed, ""});
    dialog.wait_until([&watch] { return watch.closed(); });
    state.link->close();
    return InputConsent{InputConsentState::Refused, ""};
}

} // namespace kestrelon
