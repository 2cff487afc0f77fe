#include "app/desktop/desktop_app.h"

#include "app/backend/backend.h"
#include "app/backend/mapping_engine.h"
#include "app/desktop/app_control.h"
#include "app/desktop/embedded_files.h"
#include "app/desktop/host_configuration.h"
#include "app/desktop/os_facts.h"
#include "app/desktop/window_queries.h"
#include "core/bridge/bridge_permissions.h"
#include "core/bridge/bridge_router.h"
#include "core/bridge/page_policy.h"
#include "core/bridge/support_frame.h"
#include "core/dictation/dictation_message.h"
#include "core/dictation/microphone_test.h"
#include "core/json_text.h"
#include "core/log_sink.h"
#include "core/settings/settings_registry.h"
#include "core/settings/start_minimized_setting.h"
#include "core/system/autostart_entry.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/default_handler.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/graphical_display.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/page_events.h"
#include "platform/gtk/script_bridge.h"
#include "platform/gtk/sidecar_process.h"
#include "platform/gtk/tray_icon.h"
#include "platform/posix/control_socket.h"
#include "platform/posix/posix_config_files.h"
#include "platform/posix/shared_text.h"
#include "platform/posix/unique_fd.h"
#include "platform/secret/gemini_key_store.h"
#include "platform/x11/x11_connection_loss.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kestrelon {
namespace {

// The compositing renderer costs the web process well over 100 MB; this
// app's page draws fine without it. Without it GTK's own GL is unused too,
// and skipping GDK's GL set-up (software rendering here loads LLVM) lets the
// web processes start almost a second sooner. A value the user set wins.
void apply_webkit_defaults() {
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
    if (std::string_view(g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE")) != "0")
        g_setenv("GDK_GL", "disable", FALSE);
}

bool automation_requested() {
    const char* value = std::getenv(host::kAutomationVariable);
    return value && std::string(value) == "1";
}

// The application context: the compiled-in configuration and page.
struct AppContext {
    std::string page_uri;
    std::vector<std::string> trusted_origins;
};

Result<AppContext> build_app_context() {
    AppContext context;
    if (host::kUseDevServer) {
        context.page_uri = std::string(host::kDevServerOrigin) + "/";
        context.trusted_origins = {std::string(host::kDevServerOrigin)};
    } else {
        if (!find_asset(embedded_ui_assets(), "/index.html"))
            return fail("the user interface is not embedded in this build (run scripts/build-ui, "
                        "then rebuild)");
        context.page_uri = std::string(host::kEmbeddedPage);
        context.trusted_origins = {std::string(kAppOrigin)};
    }
    return context;
}

std::vector<std::uint8_t> inflate_icon() {
    auto icon = embedded_app_icon();
    if (icon.empty())
        return {};
    return inflate_embedded(icon.front()).value_or(std::vector<std::uint8_t>{});
}

WebKitWebContext* make_web_context() {
    std::string data =
        std::string(g_get_user_data_dir()) + "/" + std::string(host::kIdentifier) + "/webview";
    std::string cache =
        std::string(g_get_user_cache_dir()) + "/" + std::string(host::kIdentifier) + "/webview";
    GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
    // One page, no navigation history worth caching.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

// Room for the largest controller-state record with room to spare; a
// memory file's pages cost nothing until they are written.
constexpr std::size_t kLiveTextCapacity = 256 * 1024;

// The engine's controller-state text, shared with the page's web process
// (the page extension reads it on every poll without a call). Null when it
// cannot be shared: the page then polls through the command bridge.
std::shared_ptr<SharedTextWriter> share_controller_state(EngineShared& engine, LogSink& log) {
    auto writer = SharedTextWriter::create("kestrelon-controller-state", kLiveTextCapacity);
    if (!writer) {
        log.error("Controller state not shared with the page: " + writer.error());
        return nullptr;
    }
    auto shared = std::make_shared<SharedTextWriter>(std::move(*writer));
    engine.follow_controller_state_text([shared](const std::string& text) {
        // A text that does not fit leaves an empty text, on which the page
        // asks the command instead of showing an old record.
        if (!shared->write(text))
            (void)shared->write("");
    });
    return shared;
}

// Where the web-process extension lives: beside the program in a build
// tree, in the library folder next to the program's folder once installed
// (wherever the package puts the two).
std::string page_extension_directory() {
    auto directory = executable_directory();
    if (!directory)
        return {};
    std::filesystem::path program(*directory);
    std::filesystem::path beside = program / "web-extensions";
    if (std::filesystem::exists(beside / "kestrelon-page.so"))
        return beside.string();
    return (program.parent_path() / KESTRELON_WEB_EXTENSIONS_DIR).string();
}

void load_page_extension(WebKitWebContext* context, const SharedTextWriter& text,
                         const std::vector<std::string>& trusted_origins) {
    GVariantBuilder origins;
    g_variant_builder_init(&origins, G_VARIANT_TYPE("as"));
    for (const std::string& origin : trusted_origins)
        g_variant_builder_add(&origins, "s", origin.c_str());
    webkit_web_context_set_web_extensions_directory(context, page_extension_directory().c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(
        context, g_variant_new("(sas)", text.path().c_str(), &origins));
}

Json app_facts() {
    return Json{
        {"identifier", host::kIdentifier},
        {"version", host::kVersion},
        {"name", host::kProductName},
        {"bundle_type", nullptr},
        {"shell_version", std::to_string(webkit_get_major_version()) + "." +
                              std::to_string(webkit_get_minor_version()) + "." +
                              std::to_string(webkit_get_micro_version())},
    };
}

Json sidecar_json(const SidecarOutput& output) {
    return Json{
        {"code", output.code ? Json(*output.code) : Json(nullptr)},
        {"signal", output.signal ? Json(*output.signal) : Json(nullptr)},
        {"stdout", output.stdout_text},
        {"stderr", output.stderr_text},
    };
}

// The facts handed to the page when it loads: the operating system's, and
// whether the web view composites (without it a backdrop blur is repainted in
// software on every change beneath it, so the page draws opaque surfaces).
Json page_facts() {
    Json facts = os_facts();
    const char* compositing = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    facts["compositing"] = !compositing || std::string_view(compositing) == "0";
    return facts;
}

// The running executable, for the autostart entry's Exec line.
std::string running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(host::kIdentifier) : path.string();
}

// A fresh, empty file for the microphone test's recording.
Result<std::string> recording_file() {
    std::string name = std::string(g_get_tmp_dir()) + "/kestrelon-microphone-XXXXXX.wav";
    UniqueFd fd(::mkstemps(name.data(), 4));
    if (!fd)
        return fail(std::string("Could not create a file for the recording: ") +
                    std::strerror(errno));
    return name;
}

// The file's bytes (none when it cannot be read); the file is removed.
std::string take_file(const std::string& path) {
    gchar* contents = nullptr;
    gsize length = 0;
    std::string bytes;
    if (g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        bytes.assign(contents, length);
    g_free(contents);
    ::unlink(path.c_str());
    return bytes;
}

// "Test microphone": the sidecar records and recognises a few seconds with
// the engine the settings choose, without blocking the main loop.
void test_microphone(Backend& backend, BridgeAnswer answer) {
    auto sidecar = speech_sidecar_path();
    if (!sidecar)
        return answer(fail(sidecar.error()));
    auto options = backend.speech_options();
    if (!options)
        return answer(fail(options.error()));
    auto recording = recording_file();
    if (!recording)
        return answer(fail(recording.error()));
    run_sidecar(*sidecar, microphone_test_arguments(*options, *recording),
                [answer, recording = *recording](Result<SidecarOutput> output) {
                    std::string bytes = take_file(recording);
                    if (!output)
                        return answer(fail(output.error()));
                    answer(microphone_test_result(output->stdout_text, bytes));
                });
}

void answer_status(const BridgeAnswer& answer, const Status& status) {
    answer(status ? Result<Json>(Json(nullptr)) : fail(status.error()));
}

BridgeServices bridge_services(Backend& backend, MainWindow& window, ScriptBridge*& bridge,
                               AutostartEntry& autostart) {
    BridgeServices services;
    services.dispatch = [&backend](std::string_view name, const Json& arguments) {
        return backend.dispatch(name, arguments);
    };
    services.open_store = [&backend](std::string_view file_name) {
        return backend.settings_registry().open(file_name);
    };
    services.open_link = [](const std::string& link) {
        return open_with_default_handler(link);
    };
    services.execute_sidecar = [](const std::vector<std::string>& arguments, BridgeAnswer answer) {
        auto directory = executable_directory();
        if (!directory)
            return answer(fail(directory.error()));
        // A sidecar named "binaries/<name>" ships as <name> beside the executable.
        std::string name(kSpeechSidecar.substr(kSpeechSidecar.rfind('/') + 1));
        run_sidecar(*directory + "/" + name, arguments, [answer](Result<SidecarOutput> output) {
            answer(output ? Result<Json>(sidecar_json(*output)) : fail(output.error()));
        });
    };
    services.test_microphone = [&backend](BridgeAnswer answer) {
        test_microphone(backend, std::move(answer));
    };
    services.dictation_capability = [&backend] {
        return backend.dictation_capability();
    };
    services.store_gemini_key = [](const std::string& key, BridgeAnswer answer) {
        store_gemini_key(key, [answer](Status done) { answer_status(answer, done); });
    };
    services.read_gemini_key = [](BridgeAnswer answer) {
        read_gemini_key([answer](Result<std::optional<std::string>> key) {
            if (!key)
                return answer(fail(key.error()));
            answer(*key ? Json(**key) : Json(nullptr));
        });
    };
    services.delete_gemini_key = [](BridgeAnswer answer) {
        delete_gemini_key([answer](Status done) { answer_status(answer, done); });
    };
    services.emit = [&bridge](std::string_view event, const Json& payload) {
        if (bridge)
            bridge->emit(event, payload);
    };
    services.query_window = [&window](std::string_view operation) {
        return query_main_window(window.window(), operation);
    };
    services.start_window_drag = [&window] {
        return window.begin_move_drag();
    };
    services.set_autostart = [&autostart](bool enabled) {
        return enabled ? autostart.enable() : autostart.disable();
    };
    services.autostart_enabled = [&autostart] {
        return autostart.enabled();
    };
    services.os_facts = os_facts();
    services.app_facts = app_facts();
    return services;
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

// One app per user: a second start asks the first to show its window and
// leaves, before it opens the display or touches the controller (two
// engines would type every press twice). Returns the socket to serve, none
// when it could not be had (the app then runs without one), or nullopt when
// this start should end.
std::optional<UniqueFd> claim_single_instance(const ControlLocation& location, LogSink& log) {
    auto claim = claim_control_socket(location);
    if (!claim) {
        log.error("Control socket not available: " + claim.error());
        return UniqueFd();
    }
    if (auto* running = std::get_if<AppAlreadyRunning>(&*claim)) {
        [[maybe_unused]] auto answer = exchange_control_line(
            running->fd.get(), R"({"cmd":"app:show"})", std::chrono::seconds(5));
        std::fputs("Kestrelon is already running; showing its window.\n", stderr);
        return std::nullopt;
    }
    return std::move(std::get<ListeningSocket>(*claim).fd);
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

} // namespace

int run_desktop_app(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("kestrelon %s\n", std::string(host::kVersion).c_str());
        return 0;
    }
    auto log_sink = std::make_shared<StreamLogSink>(stdout, stderr);
    LogSink& log = *log_sink;
    const ControlLocation control_location = current_control_location();
    auto control_socket = claim_single_instance(control_location, log);
    if (!control_socket)
        return 0;
    apply_webkit_defaults();
    if (auto display = open_graphical_display(argc, argv); !display) {
        log.error(display.error());
        return 1;
    }
    exit_cleanly_when_x11_connection_is_lost();
    // Installed before anything starts; a signal is handled once the main loop runs.
    quit_on_termination_signals();
    // Names the window class and the Wayland app id after the desktop entry.
    g_set_prgname(std::string(host::kIdentifier).c_str());
    g_set_application_name(std::string(host::kProductName).c_str());

    auto context = build_app_context();
    if (!context) {
        log.error("Failed to build the application context: " + context.error());
        return 1;
    }

    // The start-up step: settings store opened and terminal variant restored
    // (inside Backend::create), then the controller library and the engine thread.
    // The speech sidecar's lines reach the page once its bridge exists.
    auto page_events = std::make_shared<PageEventRelay>();
    BackendOptions backend_options;
    backend_options.dictation_events =
        [send = page_event_sender(page_events, std::string(kDictationEvent))](const Json& message) {
            // The event's payload is a text holding the message's JSON object.
            send(Json(json_text(message)));
        };
    auto backend = Backend::create(log, std::move(backend_options));
    if (!backend) {
        log.error("Failed to run Kestrelon: " + backend.error());
        return 1;
    }
    bool automation = automation_requested();
    auto pad_mailbox = automation ? std::make_shared<PadMailbox>() : nullptr;
    MappingEngineOptions engine_options;
    engine_options.pad_mailbox = pad_mailbox;
    auto engine = start_mapping_engine((*backend)->engine(), log_sink, engine_options);
    if (!engine) {
        log.error("Failed to run Kestrelon: " + engine.error());
        return 1;
    }

    WebKitWebContext* web_context = make_web_context();
    std::shared_ptr<SharedTextWriter> live_text =
        share_controller_state(*(*backend)->engine(), log);
    if (live_text)
        load_page_extension(web_context, *live_text, context->trusted_origins);
    register_app_scheme(web_context, embedded_ui_assets(), [&backend = **backend] {
        auto store = backend.settings_registry().open(kSettingsFileName);
        return content_security_policy([&store](std::string_view key) -> std::optional<Json> {
            return store ? (*store)->get(key) : std::nullopt;
        });
    });
    std::vector<std::uint8_t> icon = inflate_icon();
    auto support_origin = support_origin_reader(**backend);
    auto window = MainWindow::create(web_context, MainWindowSettings{
                                                      .title = std::string(host::kWindowTitle),
                                                      .width = host::kWindowWidth,
                                                      .height = host::kWindowHeight,
                                                      .min_width = host::kWindowMinWidth,
                                                      .min_height = host::kWindowMinHeight,
                                                      .icon_png = icon,
                                                      .trusted_origins = context->trusted_origins,
                                                      .frame_origin = support_origin,
                                                      .developer_extras = host::kUseDevServer,
                                                      .controlled_by_automation = automation,
                                                  });
    if (!window) {
        log.error("Failed to run Kestrelon: " + window.error());
        return 1;
    }
    MainWindow& main_window = **window;
    if (automation) {
        allow_automation(web_context,
                         {std::string(host::kProductName), host::kVersionMajor, host::kVersionMinor,
                          host::kVersionMicro},
                         [&main_window] { return main_window.web_view(); });
    }

    PosixConfigFiles autostart_files;
    AutostartEntry autostart(autostart_files, g_get_user_config_dir(), running_executable());
    ScriptBridge* bridge_pointer = nullptr;
    BridgeRouter router(bridge_services(**backend, main_window, bridge_pointer, autostart));
    ScriptBridge bridge(main_window.web_view(), context->trusted_origins, page_facts(),
                        [&router](std::string_view message, BridgeAnswer answer) {
                            router.handle(message, answer);
                        });
    bridge_pointer = &bridge;
    page_events->bridge = &bridge;

    auto tray = TrayIcon::create(std::string(host::kIdentifier), std::string(host::kProductName),
                                 icon, tray_icon_directory());
    if (!tray)
        log.error("Tray icon not shown: " + tray.error());

    std::unique_ptr<ControlServer> control;
    if (*control_socket) {
        auto served = serve_app_control(
            std::move(*control_socket),
            AppControlServices{
                .dispatch =
                    [&backend](std::string_view name, const Json& arguments) {
                        return (*backend)->dispatch(name, arguments);
                    },
                .show_window = [&main_window] { present_window(main_window.window()); },
                .pad_mailbox = (*engine)->running() ? pad_mailbox : nullptr,
                .pad_refusal =
                    std::string(automation ? kPadNeedsEngineText : kPadNeedsAutomationText),
            });
        if (served)
            control = std::move(*served);
        else
            log.error("Control socket not available: " + served.error());
    }

    main_window.load(context->page_uri);
    main_window.show(start_minimized_requested(**backend));
    gtk_main();
    page_events->bridge = nullptr;
    // Stop answering before what the answers use goes away; a file left
    // behind would only be replaced by the next start.
    if (control) {
        control.reset();
        ::unlink(control_location.socket_path.c_str());
    }
    // Returning destroys the engine, whose synthesiser releases every key it holds.
    return 0;
}

} // namespace kestrelon
