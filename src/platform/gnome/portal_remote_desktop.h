#pragma once

// Keys and the pointer on GNOME through the XDG RemoteDesktop portal
// (org.freedesktop.portal.RemoteDesktop), the public path: CreateSession,
// SelectDevices (keyboard and pointer), Start, then NotifyKeyboardKeycode and
// NotifyPointer* on the one session, which serves the app for its whole
// life and ends with the private bus connection it was made on.
//
// Start opens GNOME's dialog, so asking is the window's move: ask() returns
// at once, the dialog's answer arrives on a thread of its own and is told
// through on_change. Until the user allows it every sink fails with the
// consent's line. Where the portal can remember the answer (version 2 and
// later) it is asked to keep it until revoked, and the restore token it
// gives back is stored for the next start (a token is good once, so each
// new one replaces the last). GNOME 43's portal is version 1: it asks at
// every start. Like Mutter, it drops the first key of a session, so a
// harmless Shift goes first.
//
//     auto portal = PortalRemoteDesktop::create(data_folder / "remote-desktop-restore-token");
//     portal->on_change([](const InputConsent& consent) { ... });
//     portal->ask();                       // GNOME shows its dialog
//     InputSinkFactory sinks = portal->sinks(ConsentWait::No);

#include "core/input/input_consent.h"
#include "core/input/input_sink.h"
#include "core/log_sink.h"

#include <filesystem>
#include <memory>
#include <optional>

typedef struct _GDBusConnection GDBusConnection;

namespace kestrelon {

// Whether a sink asked for before the user answered waits for the answer
// (a one-shot command-line run asks then) or fails with the consent's line
// (the app, whose window asks).
class PortalDialog;

enum class ConsentWait : std::uint8_t { No, AskAndWait };

class PortalRemoteDesktop final : public InputConsentPrompt,
                                  public std::enable_shared_from_this<PortalRemoteDesktop> {
public:
    // `log` (which must outlive this) hears of a restore token that could
    // not be stored; null: nobody does.
    static std::shared_ptr<PortalRemoteDesktop> create(std::filesystem::path restore_token_file,
                                                       LogSink* log = nullptr);
    ~PortalRemoteDesktop() override;
    PortalRemoteDesktop(const PortalRemoteDesktop&) = delete;
    PortalRemoteDesktop& operator=(const PortalRemoteDesktop&) = delete;

    InputConsent consent() const override;
    void ask() override;
    void on_change(std::function<void(const InputConsent&)> callback) override;

    InputSinkFactory sinks(ConsentWait wait);

private:
    struct State;
    PortalRemoteDesktop(std::filesystem::path restore_token_file, LogSink* log);
    void run_dialog();
    std::optional<InputConsent> serve_session(PortalDialog& dialog, GDBusConnection* bus);

    std::unique_ptr<State> state_;
};

} // namespace kestrelon
