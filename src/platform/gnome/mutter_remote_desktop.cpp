#include "platform/gnome/mutter_remote_desktop.h"

#include "platform/gnome/gdbus_call.h"
#include "platform/gnome/remote_desktop_device.h"

#include <mutex>
#include <string>
#include <vector>

namespace kestrelon {
namespace {

constexpr const char* kMutterName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* kMutterPath = "/org/gnome/Mutter/RemoteDesktop";
constexpr const char* kSessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";
constexpr std::uint32_t kWarmUpKey = 42; // evdev KEY_LEFTSHIFT: types nothing
constexpr std::uint32_t kVerticalAxis = 0;

class MutterSession final : public RemoteDesktopSession {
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
        std::vector<SessionCall> warm_up{session->key(kWarmUpKey, true),
                                         session->key(kWarmUpKey, false)};
        TRY(session->send(warm_up));
        return session;
    }

    ~MutterSession() override {
        (void)call("Stop", nullptr); // closing the connection ends it anyway
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
    }

    SessionCall key(std::uint32_t code, bool down) const override {
        return {"NotifyKeyboardKeycode", g_variant_new("(ub)", code, down)};
    }
    SessionCall button(std::uint32_t code, bool down) const override {
        return {"NotifyPointerButton", g_variant_new("(ib)", static_cast<gint32>(code), down)};
    }
    SessionCall wheel(std::int32_t steps) const override {
        return {"NotifyPointerAxisDiscrete", g_variant_new("(ui)", kVerticalAxis, steps)};
    }
    SessionCall motion(std::int32_t dx, std::int32_t dy) const override {
        return {"NotifyPointerMotionRelative",
                g_variant_new("(dd)", static_cast<double>(dx), static_cast<double>(dy))};
    }

    Status send(std::vector<SessionCall>& calls) override {
        std::lock_guard lock(mutex_);
        return send_session_calls(calls, [this](const char* method, GVariant* parameters) {
            return call(method, parameters);
        });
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

} // namespace

InputSinkFactory mutter_input_sink_factory() {
    struct Shared {
        std::mutex mutex;
        std::shared_ptr<MutterSession> session;
    };
    auto shared = std::make_shared<Shared>();
    return remote_desktop_sinks([shared]() -> Result<std::shared_ptr<RemoteDesktopSession>> {
        std::lock_guard lock(shared->mutex);
        if (!shared->session)
            shared->session = TRY(MutterSession::start());
        return shared->session;
    });
}

} // namespace kestrelon
