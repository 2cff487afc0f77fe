// The GNOME Shell focus watch against a stand-in for Kestrelon's shell
// extension on a private session bus (GTestDBus runs a dbus-daemon): the
// extension's FocusChanged signal travels a real bus to the watch's own
// connection. The real shell and extension are checked end to end in
// tests/wayland/gnome_keys.py.

#include "platform/gnome/gnome_shell_window_source.h"

#include "tests/support/eventually.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using test_support::eventually;

constexpr const char* kShellName = "org.gnome.Shell";
constexpr const char* kFocusPath = "/dev/kestrelon/Focus";
constexpr const char* kFocusInterface = "dev.kestrelon.Focus";

constexpr const char* kFocusXml = R"(<node>
  <interface name="dev.kestrelon.Focus">
    <method name="GetFocused">
      <arg type="s" direction="out"/><arg type="u" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="FocusChanged">
      <arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/>
    </signal>
  </interface>
</node>)";

// What GetFocused answers and FocusChanged carries.
struct Focus {
    std::string app_id;
    guint32 pid = 0;
    std::string title;
    std::string kind;

    GVariant* variant() const {
        return g_variant_new("(suss)", app_id.c_str(), pid, title.c_str(), kind.c_str());
    }
};

const Focus kShell{"foot", 100, "~ - bash", "wayland"};
const Focus kEditor{"org.gnome.TextEditor", 200, "notes.txt", "wayland"};
const Focus kNoFocus{"", 0, "", ""};

GDBusConnection* connect_to_test_bus() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    return bus;
}

// A bus connection that serves its method calls on a thread of its own, as
// the shell would while the watch starts on the test's thread. As the shell,
// it owns the shell's bus name, and with `focused` answers GetFocused with it.
class ServedConnection {
public:
    enum class Role { Client, Shell };

    explicit ServedConnection(Role role, std::optional<Focus> focused = std::nullopt)
        : bus_(connect_to_test_bus()), context_(g_main_context_new()), focused_(focused) {
        if (role == Role::Shell)
            take_shell_name();
        if (focused_)
            export_focus();
        thread_ = std::thread([this] {
            g_main_context_push_thread_default(context_);
            while (!stop_)
                g_main_context_iteration(context_, TRUE);
            g_main_context_pop_thread_default(context_);
        });
    }
    ~ServedConnection() {
        stop_ = true;
        g_main_context_wakeup(context_);
        thread_.join();
        if (registration_ != 0)
            g_dbus_connection_unregister_object(bus_, registration_);
        g_dbus_connection_close_sync(bus_, nullptr, nullptr);
        g_object_unref(bus_);
        g_main_context_unref(context_);
    }
    ServedConnection(const ServedConnection&) = delete;
    ServedConnection& operator=(const ServedConnection&) = delete;

    void emit(const Focus& focus) {
        ASSERT_TRUE(g_dbus_connection_emit_signal(bus_, nullptr, kFocusPath, kFocusInterface,
                                                  "FocusChanged", focus.variant(), nullptr));
    }

    // Returns once the bus has routed everything this connection sent.
    void round_trip() {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
    }

private:
    void take_shell_name() {
        GVariant* reply = g_dbus_connection_call_sync(
            bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", kShellName, 4u /* do not queue */), nullptr,
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        ASSERT_NE(reply, nullptr);
        g_variant_unref(reply);
    }

    // Method calls are served in the context that is the thread's default
    // at registration: the serving thread's, which has not started yet.
    void export_focus() {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFocusXml, nullptr);
        static const GDBusInterfaceVTable kVTable{&ServedConnection::on_call, nullptr, nullptr, {}};
        g_main_context_push_thread_default(context_);
        registration_ = g_dbus_connection_register_object(bus_, kFocusPath, node->interfaces[0],
                                                          &kVTable, this, nullptr, nullptr);
        g_main_context_pop_thread_default(context_);
        g_dbus_node_info_unref(node);
        ASSERT_NE(registration_, 0u);
    }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
        g_dbus_method_invocation_return_value(
            invocation, static_cast<ServedConnection*>(self)->focused_->variant());
    }

    GDBusConnection* bus_;
    GMainContext* context_;
    std::optional<Focus> focused_;
    guint registration_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

class GnomeShellFocusWatch : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
    }
    void TearDown() override {
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }

private:
    GTestDBus* bus_ = nullptr;
};

TEST_F(GnomeShellFocusWatch, IsRefusedWhenTheExtensionDoesNotAnswer) {
    GnomeShellWindowSource source;
    EXPECT_EQ(source.watch_focus([] {}), nullptr) << "nobody owns the shell's name";

    ServedConnection shell_without_extension(ServedConnection::Role::Shell);
    EXPECT_EQ(source.watch_focus([] {}), nullptr) << "the shell has no focus object";
}

struct Signal {
    bool from_shell; // false: another client sends the same signal
    Focus focus;
};

struct Case {
    const char* desc;
    std::vector<Signal> signals; // the window focused at start is kShell
    int told;
};

TEST_F(GnomeShellFocusWatch, TellsOfTheShellsSignalsThatChangeTheFocusedWindowOrItsTitle) {
    const Case kCases[] = {
        {"the window focused at start, signalled again", {{true, kShell}}, 0},
        {"another window takes the focus and gives it back", {{true, kEditor}, {true, kShell}}, 2},
        {"a title changes, then is set again to the same text",
         {{true, Focus{"foot", 100, "~ - vim", "wayland"}},
          {true, Focus{"foot", 100, "~ - vim", "wayland"}}},
         1},
        {"the focus leaves every window", {{true, kNoFocus}, {true, kNoFocus}}, 1},
        {"another client than the shell sends the signal", {{false, kEditor}}, 0},
    };
    ServedConnection shell(ServedConnection::Role::Shell, kShell);
    ServedConnection impostor(ServedConnection::Role::Client);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.desc);
        std::atomic<int> told = 0;
        GnomeShellWindowSource source;
        auto watch = source.watch_focus([&] { ++told; });
        ASSERT_NE(watch, nullptr);
        for (const Signal& signal : c.signals) {
            ServedConnection& sender = signal.from_shell ? shell : impostor;
            sender.emit(signal.focus);
            sender.round_trip(); // keeps the two senders' signals in order
        }
        // A last change the watch must tell: once it has, every signal
        // before it has been seen, since the bus keeps their order.
        shell.emit(Focus{"sentinel", 1, c.desc, "wayland"});
        ASSERT_TRUE(eventually([&] { return told >= c.told + 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(told, c.told + 1);
    }
}

TEST_F(GnomeShellFocusWatch, NeverTellsOnceItsDestructorHasReturned) {
    ServedConnection shell(ServedConnection::Role::Shell, kShell);
    std::atomic<bool> gone = false;
    std::atomic<bool> told_after_gone = false;
    std::atomic<int> told = 0;
    GnomeShellWindowSource source;
    auto watch = source.watch_focus([&] {
        if (gone)
            told_after_gone = true;
        ++told;
    });
    ASSERT_NE(watch, nullptr);
    std::atomic<bool> stop = false;
    std::thread flood([&] {
        for (guint32 n = 0; !stop; ++n) {
            shell.emit(Focus{"foot", 100, "title " + std::to_string(n), "wayland"});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    ASSERT_TRUE(eventually([&] { return told >= 20; }));
    watch.reset();
    gone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
    flood.join();
    EXPECT_FALSE(told_after_gone);
}

} // namespace
} // namespace kestrelon
