// The remote-desktop portal client against a D-Bus peer: a session bus of
// the test's own (dbus-daemon) with a stand-in portal (portal_stand_in.py)
// that speaks the published version-2 RemoteDesktop and Request interfaces
// and answers the consent dialog as each test says. Debian 12's own portal
// is version 1, so this is where the restore token meets a portal.

#include "platform/gnome/portal_remote_desktop.h"

#include "core/json.h"
#include "platform/gnome/gdbus_call.h"
#include "platform/posix/child_process.h"
#include "platform/posix/unique_fd.h"
#include "tests/platform/posix/temporary_home.h"
#include "tests/support/eventually.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrelon {
namespace {

using test_support::eventually;
using testing::TemporaryHome;

const std::filesystem::path kHere = KESTRELON_SOURCE_DIR "/tests/platform/gnome";
// Debian's programs: its interpreter is the one python3-gi is installed for
// (a python3 earlier on PATH may lack it).
constexpr const char* kDbusDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kSystemPython = "/usr/bin/python3";
constexpr const char* kStandInPath = "/dev/kestrelon/test/PortalStandIn";
constexpr const char* kStandInInterface = "dev.kestrelon.test.PortalStandIn";
constexpr std::chrono::seconds kStartLimit{10};
// Where the app keeps the token, under the test's home.
constexpr std::string_view kTokenFile = "data/dev.kestrelon.app/remote-desktop-restore-token";

// A child whose standard output the test reads line by line; killed (with
// its process group) and reaped at the end. Its standard error is the
// test's, or /dev/null with kNullDevice.
class Child {
public:
    Child(const std::string& executable, const std::vector<std::string>& words,
          int error = kSameAsParent) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        output_ = UniqueFd(ends[0]);
        UniqueFd write_end(ends[1]);
        auto spawned = spawn_child(
            executable, words,
            ChildOptions{
                .streams = {.input = kNullDevice, .output = write_end.get(), .error = error},
                .end_with_parent = true});
        if (spawned)
            pid_ = *spawned;
        else
            error_ = spawned.error();
    }
    ~Child() {
        if (pid_ > 0) {
            kill_process_group(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    const std::string& error() const { return error_; }

    // The next line it prints, or nullopt when none comes within `limit`.
    std::optional<std::string> line(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            if (auto end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{.fd = output_.get(), .events = POLLIN, .revents = 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char bytes[256];
            const ssize_t got = ::read(output_.get(), bytes, sizeof bytes);
            if (got <= 0)
                return std::nullopt;
            buffered_.append(bytes, static_cast<std::size_t>(got));
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    UniqueFd output_;
    std::string buffered_;
    std::string error_;
};

class PortalRemoteDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus_.emplace(kDbusDaemon,
                     std::vector<std::string>{"dbus-daemon",
                                              "--config-file=" +
                                                  (kHere / "private-session-bus.conf").string(),
                                              "--nofork", "--print-address=1"},
                     kNullDevice); // it only complains that it may not raise its fd limit
        ASSERT_EQ(bus_->error(), "");
        const auto address = bus_->line(kStartLimit);
        ASSERT_TRUE(address) << "dbus-daemon printed no address";
        portal_.emplace(
            kSystemPython,
            std::vector<std::string>{"python3", (kHere / "portal_stand_in.py").string(), *address});
        ASSERT_EQ(portal_->error(), "");
        ASSERT_EQ(portal_->line(kStartLimit), "ready") << "the stand-in portal did not start";
        // The client under test connects to the session bus it names.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
        auto control = open_private_session_bus();
        ASSERT_TRUE(control) << control.error();
        control_ = *control;
    }

    void TearDown() override {
        if (control_) {
            g_dbus_connection_close_sync(control_, nullptr, nullptr);
            g_object_unref(control_);
        }
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Tells the stand-in what to do next (see portal_stand_in.py).
    void tell(const char* method, GVariant* parameters = nullptr) {
        auto reply = call_dbus(control_, "org.freedesktop.portal.Desktop", kStandInPath,
                               kStandInInterface, method, parameters);
        ASSERT_TRUE(reply) << reply.error();
        g_variant_unref(*reply);
    }

    // Every RemoteDesktop call the stand-in has served, oldest first.
    Json calls() {
        auto reply = call_dbus(control_, "org.freedesktop.portal.Desktop", kStandInPath,
                               kStandInInterface, "Calls", nullptr, G_VARIANT_TYPE("(s)"));
        if (!reply) {
            ADD_FAILURE() << reply.error();
            return Json::array();
        }
        const gchar* text = nullptr;
        g_variant_get(*reply, "(&s)", &text);
        Json parsed = Json::parse(text);
        g_variant_unref(*reply);
        return parsed;
    }

    // The calls of one method, oldest first.
    Json calls_of(std::string_view method) {
        Json found = Json::array();
        for (const Json& call : calls()) {
            if (call["method"] == method)
                found.push_back(call);
        }
        return found;
    }

    // A client as the app makes one at start, with the app's token file.
    std::shared_ptr<PortalRemoteDesktop> client() const {
        return PortalRemoteDesktop::create(token_path_);
    }
    // Asks, as the page does, and waits for the dialog's answer.
    static InputConsent asked(PortalRemoteDesktop& portal) {
        portal.ask();
        EXPECT_TRUE(eventually([&] { return portal.consent().state != InputConsentState::Asking; },
                               kStartLimit))
            << "the dialog never answered";
        return portal.consent();
    }

    std::optional<std::string> stored_token() const {
        if (!std::filesystem::exists(token_path_))
            return std::nullopt;
        return home_.read(kTokenFile);
    }
    void store_token(std::string_view token) const { home_.write(kTokenFile, token); }
    mode_t token_permissions() const {
        struct stat status {};
        EXPECT_EQ(::stat(token_path_.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    TemporaryHome home_;
    std::filesystem::path token_path_ = home_ / kTokenFile;

private:
    std::optional<Child> bus_;
    std::optional<Child> portal_;
    GDBusConnection* control_ = nullptr;
};

TEST_F(PortalRemoteDesktopTest, EachStartSendsTheTokenTheLastOneGotAndKeepsTheNewOne) {
    {
        auto first = client();
        const InputConsent consent = asked(*first);
        EXPECT_EQ(consent.state, InputConsentState::Allowed) << input_consent_text(consent);
    }
    Json selected = calls_of("SelectDevices");
    Json started = calls_of("Start");
    ASSERT_EQ(selected.size(), 1u);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(selected[0]["options"]["persist_mode"], 2) << "kept until the user revokes it";
    EXPECT_EQ(selected[0]["options"]["types"], 3) << "the keyboard and the pointer";
    EXPECT_FALSE(selected[0]["options"].contains("restore_token")) << "nothing stored yet";
    EXPECT_EQ(started[0]["dialog"], true);
    const std::string first_token = started[0]["results"]["restore_token"];
    EXPECT_EQ(stored_token(), first_token);
    EXPECT_EQ(token_permissions(), 0600u);
    Json keys = calls_of("NotifyKeyboardKeycode");
    ASSERT_EQ(keys.size(), 2u) << "the harmless Shift the session starts with";
    EXPECT_EQ(keys[0]["args"], Json::array({42, 1}));
    EXPECT_EQ(keys[1]["args"], Json::array({42, 0}));

    {
        auto second = client();
        const InputConsent consent = asked(*second);
        EXPECT_EQ(consent.state, InputConsentState::Allowed) << input_consent_text(consent);
    }
    selected = calls_of("SelectDevices");
    started = calls_of("Start");
    ASSERT_EQ(selected.size(), 2u);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(selected[1]["options"]["restore_token"], first_token);
    EXPECT_EQ(selected[1]["options"]["persist_mode"], 2);
    EXPECT_EQ(started[1]["dialog"], false) << "the portal restored the session without asking";
    const std::string second_token = started[1]["results"]["restore_token"];
    EXPECT_NE(second_token, first_token) << "a token is good once";
    EXPECT_EQ(stored_token(), second_token);
    EXPECT_EQ(token_permissions(), 0600u);
}

TEST_F(PortalRemoteDesktopTest, ARefusedOrFailedDialogSaysWhyAndAskingAgainOpensItAgain) {
    struct Case {
        guint32 response; // the Request's Response code for Start
        InputConsentState state;
        std::string text;
    };
    const Case cases[] = {
        {1, InputConsentState::Refused,
         "Kestrelon cannot send keys until you allow remote interaction"},
        {2, InputConsentState::Failed,
         "Kestrelon cannot send keys: GNOME could not ask for remote interaction (the portal's "
         "dialog ended with an error)"},
    };
    for (const Case& refusal : cases) {
        SCOPED_TRACE("Start answered " + std::to_string(refusal.response));
        std::filesystem::remove(token_path_);
        const std::size_t earlier = calls_of("Start").size();
        tell("AnswerDialog", g_variant_new("(u)", refusal.response));
        auto portal = client();
        const InputConsent refused = asked(*portal);
        EXPECT_EQ(refused.state, refusal.state);
        EXPECT_EQ(input_consent_text(refused), refusal.text);
        EXPECT_EQ(stored_token(), std::nullopt) << "nothing was allowed, so nothing to restore";

        // "Ask again": a new session and the dialog once more, allowed this time.
        const InputConsent allowed = asked(*portal);
        EXPECT_EQ(allowed.state, InputConsentState::Allowed) << input_consent_text(allowed);
        const Json started = calls_of("Start");
        ASSERT_EQ(started.size(), earlier + 2);
        EXPECT_EQ(started[earlier + 1]["dialog"], true);
        EXPECT_EQ(stored_token(), started[earlier + 1]["results"]["restore_token"]);
        EXPECT_EQ(calls_of("CreateSession").size(), earlier + 2) << "each ask is a session";
    }
}

TEST_F(PortalRemoteDesktopTest, ATokenThePortalCannotRestoreFallsBackToTheDialog) {
    store_token("a-token-the-portal-never-gave-or-has-revoked");
    auto portal = client();
    const InputConsent consent = asked(*portal);
    EXPECT_EQ(consent.state, InputConsentState::Allowed) << input_consent_text(consent);
    const Json selected = calls_of("SelectDevices");
    const Json started = calls_of("Start");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(selected[0]["options"]["restore_token"],
              "a-token-the-portal-never-gave-or-has-revoked");
    EXPECT_EQ(started[0]["dialog"], true) << "the portal ignored the token and asked";
    EXPECT_EQ(stored_token(), started[0]["results"]["restore_token"]);
}

TEST_F(PortalRemoteDesktopTest, AFirstVersionPortalIsNeitherAskedToPersistNorGivenAToken) {
    tell("SetVersion", g_variant_new("(u)", 1u));
    store_token("kept-for-a-portal-that-can-use-it");
    auto portal = client();
    const InputConsent consent = asked(*portal);
    EXPECT_EQ(consent.state, InputConsentState::Allowed) << input_consent_text(consent);
    const Json selected = calls_of("SelectDevices");
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_FALSE(selected[0]["options"].contains("persist_mode")) << selected.dump();
    EXPECT_FALSE(selected[0]["options"].contains("restore_token")) << selected.dump();
    EXPECT_EQ(stored_token(), "kept-for-a-portal-that-can-use-it");
}

TEST_F(PortalRemoteDesktopTest, StoppingTheSessionInGnomeEndsInRefused) {
    auto portal = client();
    ASSERT_EQ(asked(*portal).state, InputConsentState::Allowed);
    tell("CloseSession");
    EXPECT_TRUE(eventually([&] { return portal->consent().state == InputConsentState::Refused; },
                           kStartLimit))
        << input_consent_text(portal->consent());
}

} // namespace
} // namespace kestrelon
