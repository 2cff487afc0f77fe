#include "platform/gnome/mutter_remote_desktop.h"

#include "platform/gnome/gdbus_call.h"
#include "platform/wayland/evdev_input_sink.h"
#include "platform/wayland/seat_keyboard.h"
#include "platform/wayland/wayland_globals.h"

#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace kestrelon {
namespace {

constexpr const char* kMutterName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kMutterPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr std::uint32_t kWarmUpKey = 42; // evdev KEY_LEFTSHIFT: types nothing
constexpr std::uint32_t kVerticalAxis = 0;

// One queued call on the session: its method and parameters.
struct SessionCall {
    const char* method;
    GVariant* parameters; // floating until sent
};

class MutterSession {
public:
    static Result<std::shared_ptr<MutterSession>> start() {
        GDBusConnection* bus = TRY(open_private_session_bus());
        auto session = std::shared_ptr<MutterSession>(new MutterSession(bus));
        GVariant* created = TRY(call_dbus(bus, kMutterName, kMutterPath, kMutterName,
                                          "CreateSession", nullptr, G_VARIANT_TYPE("(o)")));
        const gchar* path = nullptr;
        g_variant_get(created, "(&o)", &path);
        session->path_ = path;
        g_variant_unref(created);
        TRY(session->call("Start", nullptr));
        TRY(session->call("NotifyKeyboardKeycode", g_variant_new("(ub)", kWarmUpKey, TRUE)));
        TRY(session->call("NotifyKeyboardKeycode", g_variant_new("(ub)", kWarmUpKey, FALSE)));
        return session;
    }

    ~MutterSession() {
        (void)call("Stop", nullptr);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }

    // Sends the calls in order; stops at the first failure.
    Status send(std::vector<SessionCall>& calls) {
        std::lock_guard lock(mutex_);
        Status result;
        for (SessionCall& queued : calls) {
            if (result)
                result = call(queued.method, queued.parameters);
            else
                g_variant_unref(g_variant_ref_sink(queued.parameters));
        }
        calls.clear();
        return result;
    }

private:
    explicit MutterSession(GDBusConnection* bus) : bus_(bus) {}

    Status call(const char* method, GVariant* parameters) {
        GVariant* reply =
            TRY(call_dbus(bus_, kMutterName, path_.c_str(), kSessionInterface, method, parameters));
        g_variant_unref(reply);
        return {};
    }

    GDBusConnection* bus_;
    std::string path_;
    std::mutex mutex_;
};

class MutterDevice final : public EvdevDevice {
public:
    MutterDevice(std::shared_ptr<MutterSession> session, std::unique_ptr<WaylandGlobals> globals,
                 std::unique_ptr<SeatKeyboard> keyboard)
        : session_(std::move(session)), globals_(std::move(globals)),
          keyboard_(std::move(keyboard)) {}
    ~MutterDevice() override {
        for (SessionCall& queued : queued_)
            g_variant_unref(g_variant_ref_sink(queued.parameters));
    }

    void key(std::uint32_t code, bool down) override {
        queue("NotifyKeyboardKeycode", g_variant_new("(ub)", code, down));
    }
    void button(std::uint32_t code, bool down) override {
        queue("NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(code), down));
    }
    void wheel(std::int32_t steps) override {
        queue("NotifyPointerAxisDiscrete", g_variant_new("(ui)", kVerticalAxis, steps));
    }
    void motion(std::int32_t dx, std::int32_t dy) override {
        queue("NotifyPointerMotionRelative",
              g_variant_new("(dd)", static_cast<double>(dx), static_cast<double>(dy)));
    }
    Status commit() override {
        // A layout switch arrives as a keymap event on the Wayland connection.
        Status keymap = globals_->round_trip();
        Status sent = session_->send(queued_);
        return sent ? keymap : sent;
    }
    const SeatKeymap& keymap() override { return keyboard_->keymap(); }

private:
    void queue(const char* method, GVariant* parameters) {
        queued_.push_back(SessionCall{method, parameters});
    }

    std::shared_ptr<MutterSession> session_;
    std::unique_ptr<WaylandGlobals> globals_;
    std::unique_ptr<SeatKeyboard> keyboard_;
    std::vector<SessionCall> queued_;
};

} // namespace

InputSinkFactory mutter_input_sink_factory() {
    struct Shared {
        std::mutex mutex;
        std::shared_ptr<MutterSession> session;
    };
    auto shared = std::make_shared<Shared>();
    return [shared]() -> Result<std::unique_ptr<InputSink>> {
        std::shared_ptr<MutterSession> session;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->session)
                shared->session = TRY(MutterSession::start());
            session = shared->session;
        }
        auto globals = TRY(WaylandGlobals::connect());
        auto keyboard = TRY(SeatKeyboard::open(*globals));
        return std::make_unique<EvdevInputSink>(
            std::make_unique<MutterDevice>(session, std::move(globals), std::move(keyboard)));
    };
}

} // namespace kestrelon
