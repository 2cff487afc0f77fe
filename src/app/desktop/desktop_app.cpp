#include "app/desktop/desktop_app.h"

#include "app/backend/backend.h"
#include "app/backend/focused_tool_follower.h"
#include "app/backend/mapping_engine.h"
#include "app/backend/session_backends.h"
#include "app/desktop/app_control.h"
#include "app/desktop/desktop_bridge_services.h"
#include "app/desktop/embedded_files.h"
#include "app/desktop/host_configuration.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/web_context.h"
#include "app/desktop/window_context_push.h"
#include "core/bridge/link_rule.h"
#include "core/bridge/support_frame.h"
#include "core/dictation/dictation_message.h"
#include "core/input/input_consent.h"
#include "core/json_text.h"
#include "core/log_sink.h"
#include "core/settings/settings_registry.h"
#include "core/settings/start_minimized_setting.h"
#include "core/system/autostart_entry.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/default_handler.h"
#include "platform/gtk/graphical_display.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/script_bridge.h"
#include "platform/gtk/tray_icon.h"
#include "platform/posix/posix_config_files.h"
#include "platform/posix/unique_fd.h"
#include "platform/x11/x11_connection_loss.h"

#include <glib-unix.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kestrelon {
namespace {

constexpr std::string_view kInputConsentEvent = "input:consent";

bool automation_requested() {
    const char* value = std::getenv(host::kAutomationVariable);
    return value && std::string(value) == "1";
}

std::vector<std::uint8_t> inflate_icon() {
    auto icon = embedded_app_icon();
    if (icon.empty())
        return {};
    return inflate_embedded(icon.front()).value_or(std::vector<std::uint8_t>{});
}

// What the start-up checks found that the user must fix: why keys cannot be
// sent (a missing KWin grant) and why the focused window cannot be named (a
// GNOME Shell extension not yet enabled, a missing KWin grant).
struct StartProblems {
    std::optional<std::string> input;
    std::optional<std::string> window;
};

// Why keys cannot reach the focused window (null when they can), for the
// dashboard's one line; the path they take (null when none), for the
// sidebar's "Input mode"; and the start-up problems for the Active Window card.
Json with_session_facts(Json facts, const SessionBackends& session, const StartProblems& problems) {
    facts["keys_unavailable"] = session.output.backend ? Json(nullptr) : Json(session.output.text);
    facts["keys_route"] = session.output.backend ? Json(session.output.text) : Json(nullptr);
    Json lines = Json::array();
    for (const auto& problem : {problems.input, problems.window}) {
        if (problem)
            lines.push_back(*problem);
    }
    facts["desktop_problems"] = lines;
    return facts;
}

// Whether the page is told of focus changes ("window-context" events) or
// polls get_window_context itself.
Json with_window_context_route(Json facts, const WindowContextPush* push) {
    facts["window_context_pushed"] = push != nullptr;
    return facts;
}

// Who waits for the desktop's focus events and who asks on a timer, in one
// line at start.
std::string focus_events_line(const FocusedToolFollower* follower, const WindowContextPush* push) {
    std::string line = "🪟 Focus changes: the profile follower ";
    if (!follower)
        line += "is off (this desktop names no process)";
    else if (follower->told_of_focus_changes())
        line += "is woken by the desktop's focus events";
    else
        line += "looks once a second";
    line += push ? "; the page is sent each change" : "; the page polls for it";
    return line;
}

StartProblems log_session_backends(const SessionBackends& session, LogSink& log) {
    if (session.output.backend)
        log.info(keys_route_line(session.output));
    else
        log.error(keys_route_line(session.output));
    log.info(window_source_line(session.windows));
    StartProblems problems{input_problem_at_start(session), window_problem_at_start(session)};
    if (problems.input)
        log.error("⌨️ Kestrelon cannot send keys: " + *problems.input);
    if (problems.window)
        log.error("🪟 " + *problems.window);
    return problems;
}

// Where the desktop must allow keys first (GNOME's portal), every change of
// its answer is logged and told to the page ("input:consent"), which shows
// why the dialog comes before asking for it.
void report_input_consent(const SessionBackends& session,
                          const std::shared_ptr<PageEventChannel>& events,
                          const std::shared_ptr<LogSink>& log) {
    if (!session.input_consent)
        return;
    session.input_consent->on_change(
        [send = events->sender(std::string(kInputConsentEvent)), log](const InputConsent& consent) {
            if (consent.state == InputConsentState::Allowed)
                log->info("⌨️ Remote interaction allowed: keys go to the focused window");
            else if (consent.state == InputConsentState::Asking)
                log->info("⌨️ " + input_consent_text(consent));
            else
                log->error("⌨️ " + input_consent_text(consent));
            send(input_consent_json(consent));
        });
}

// The running executable, for the autostart entry's Exec line.
std::string running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(host::kIdentifier) : path.string();
}

// The support site's origin as the page last stored it.
std::function<std::optional<std::string>()> support_origin_reader(Backend& backend) {
    return [&backend]() -> std::optional<std::string> {
        auto store = backend.settings_registry().open(kSettingsFileName);
        if (!store)
            return std::nullopt;
        return support_frame_origin((*store)->get(kSupportSettingsKey));
    };
}

void present_window(GtkWindow* window) {
    gtk_window_deiconify(window);
    gtk_window_present(window);
}

std::string tray_icon_directory() {
    return std::string(g_get_user_runtime_dir()) + "/" + std::string(host::kIdentifier) + "/tray";
}

// Ctrl+C and `kill` end the main loop like closing the window does, so the
// normal teardown runs instead of the process dying mid-chord.
void quit_on_termination_signals() {
    for (int signal : {SIGINT, SIGTERM}) {
        g_unix_signal_add(
            signal,
            [](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    }
}

// "Start Minimized", as the page's System settings stored it.
bool start_minimized_requested(Backend& backend) {
    auto store = backend.settings_registry().open(kSettingsFileName);
    return store && start_minimized((*store)->get(kStartMinimizedKey));
}

// Opens the display and sets up the process for GTK; fails when there is
// no display to open.
Status open_display(int argc, char** argv) {
    apply_webkit_defaults();
    TRY(open_graphical_display(argc, argv));
    exit_cleanly_when_x11_connection_is_lost();
    // Installed before anything starts; a signal is handled once the main loop runs.
    quit_on_termination_signals();
    // Names the window class and the Wayland app id after the desktop entry.
    g_set_prgname(std::string(host::kIdentifier).c_str());
    g_set_application_name(std::string(host::kProductName).c_str());
    return {};
}

// The settings part of the start-up step: the settings store opened and the
// terminal variant restored (inside Backend::create). The speech sidecar's
// lines reach the page through `events` once the page's bridge exists.
Result<std::unique_ptr<Backend>> start_backend(LogSink& log,
                                               const std::shared_ptr<PageEventChannel>& events) {
    BackendOptions options;
    options.dictation_events =
        [send = events->sender(std::string(kDictationEvent))](const Json& message) {
            // The event's payload is a text holding the message's JSON object.
            send(Json(json_text(message)));
        };
    return Backend::create(log, std::move(options));
}

// A new-window request (a link with a target, window.open) opens its address
// with the desktop's handler; when the desktop cannot, the page is told, and
// shows the address to copy.
std::function<void(const std::string&)>
new_window_opener(LogSink& log, std::function<void(const Json&)> tell_page) {
    return [&log, tell_page = std::move(tell_page)](const std::string& uri) {
        if (!is_openable_link(uri)) {
            log.error("Not opened: " + uri + " is not a web, mail or phone link");
            return;
        }
        if (Status opened = open_with_default_handler(uri); !opened) {
            log.error(opened.error());
            tell_page(Json{{"url", uri}, {"error", opened.error()}});
        }
    };
}

Result<std::unique_ptr<MainWindow>> create_main_window(const WebContext& web,
                                                       const PageSource& page, Backend& backend,
                                                       std::span<const std::uint8_t> icon,
                                                       bool automation, LogSink& log,
                                                       PageEventChannel& page_events) {
    auto window = TRY(MainWindow::create(
        web.context, MainWindowSettings{
                         .title = std::string(host::kWindowTitle),
                         .width = host::kWindowWidth,
                         .height = host::kWindowHeight,
                         .min_width = host::kWindowMinWidth,
                         .min_height = host::kWindowMinHeight,
                         .icon_png = icon,
                         .trusted_origins = page.trusted_origins,
                         .frame_origin = support_origin_reader(backend),
                         .developer_extras = host::kUseDevServer,
                         .controlled_by_automation = automation,
                         // The engine only previews while the app's own
                         // window has the focus.
                         .on_active_change = [engine = backend.engine()](
                                                 bool active) { engine->set_preview(active); },
                         .on_new_window = new_window_opener(
                             log, page_events.sender(std::string(kUnopenedLinkEvent))),
                     }));
    if (automation) {
        allow_automation(web.context,
                         {std::string(host::kProductName), host::kVersionMajor, host::kVersionMinor,
                          host::kVersionMicro},
                         [view = window->web_view()] { return view; });
    }
    return window;
}

// Serves the control socket when one was claimed; null when there is none.
std::unique_ptr<ControlServer> serve_control(UniqueFd socket, Backend& backend, MainWindow& window,
                                             std::shared_ptr<PadMailbox> pad_mailbox,
                                             bool automation, LogSink& log) {
    if (!socket)
        return nullptr;
    auto served = serve_app_control(
        std::move(socket),
        AppControlServices{
            .dispatch =
                [&backend](std::string_view name, const Json& arguments) {
                    return backend.dispatch(name, arguments);
                },
            .show_window = [&window] { present_window(window.window()); },
            .pad_mailbox = std::move(pad_mailbox),
            .pad_refusal = std::string(automation ? kPadNeedsEngineText : kPadNeedsAutomationText),
        });
    if (!served) {
        log.error("Control socket not available: " + served.error());
        return nullptr;
    }
    return std::move(*served);
}

} // namespace

int run_desktop_app(int argc, char** argv) {
    auto log_sink = std::make_shared<StreamLogSink>(stdout, stderr);
    LogSink& log = *log_sink;
    auto instance = claim_single_instance(log);
    if (auto* end = std::get_if<EndThisStart>(&instance))
        return end->exit_status;
    FirstInstance& first_instance = std::get<FirstInstance>(instance);
    if (auto display = open_display(argc, argv); !display) {
        log.error(display.error());
        return 1;
    }
    auto page = page_source();
    if (!page) {
        log.error("Failed to build the application context: " + page.error());
        return 1;
    }

    auto page_events = std::make_shared<PageEventChannel>();
    auto backend = start_backend(log, page_events);
    if (!backend) {
        log.error("Failed to run Kestrelon: " + backend.error());
        return 1;
    }
    // Then the controller library and the engine thread.
    bool automation = automation_requested();
    auto pad_mailbox = automation ? std::make_shared<PadMailbox>() : nullptr;
    const SessionBackends& session = (*backend)->session();
    StartProblems problems = log_session_backends(session, log);
    report_input_consent(session, page_events, log_sink);
    MappingEngineOptions engine_options;
    engine_options.pad_mailbox = pad_mailbox;
    engine_options.sink_factory = session.input_sinks;
    engine_options.terminal_windows = session.terminal_windows;
    auto engine = start_mapping_engine((*backend)->engine(), log_sink, engine_options);
    if (!engine) {
        log.error("Failed to run Kestrelon: " + engine.error());
        return 1;
    }
    std::unique_ptr<FocusedToolFollower> follower;
    if (session.follow_windows)
        follower = FocusedToolFollower::start((*backend)->engine(), session.follow_windows,
                                              (*backend)->settings());

    WebContext web = make_web_context(*page, **backend, log);
    std::vector<std::uint8_t> icon = inflate_icon();
    auto window = create_main_window(web, *page, **backend, icon, automation, log, *page_events);
    if (!window) {
        log.error("Failed to run Kestrelon: " + window.error());
        return 1;
    }
    MainWindow& main_window = **window;

    PosixConfigFiles autostart_files;
    AutostartEntry autostart(autostart_files, g_get_user_config_dir(), running_executable());
    // Focus changes reach the page through the event channel, which drops
    // them until the bridge exists.
    auto window_context_push = session.window_source
                                   ? WindowContextPush::start(*session.window_source,
                                                              page_events->sender("window-context"))
                                   : nullptr;
    log.info(focus_events_line(follower.get(), window_context_push.get()));
    ScriptBridge bridge(
        main_window.web_view(), page->trusted_origins,
        with_window_context_route(with_session_facts(page_facts(), session, problems),
                                  window_context_push.get()),
        desktop_bridge_services(**backend, main_window, autostart, log), page_events);

    auto tray = TrayIcon::create(std::string(host::kIdentifier), std::string(host::kProductName),
                                 icon, tray_icon_directory());
    if (!tray)
        log.error("Tray icon not shown: " + tray.error());

    auto control = serve_control(std::move(first_instance.control), **backend, main_window,
                                 (*engine)->running() ? pad_mailbox : nullptr, automation, log);

    main_window.load(page->page_uri);
    main_window.show(start_minimized_requested(**backend));
    gtk_main();
    // Stop answering before what the answers use goes away; a file left
    // behind would only be replaced by the next start.
    if (control) {
        control.reset();
        ::unlink(first_instance.socket_path.c_str());
    }
    // Returning destroys the bridge (events raised after it are dropped) and
    // the engine, whose synthesiser releases every key it holds.
    return 0;
}

} // namespace kestrelon
