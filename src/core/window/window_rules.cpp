#include "core/window/window_rules.h"

#include "core/text/unicode.h"
#include "core/text/utf8.h"

#include <array>
#include <string_view>

namespace kestrelon {

Json to_json(const WindowContext& context) {
    auto nullable = [](const std::optional<std::string>& text) {
        return text ? Json(*text) : Json(nullptr);
    };
    return Json{
        {"app_name", context.app_name},
        {"window_title", context.window_title},
        {"file_name", nullable(context.file_name)},
        {"file_extension", nullable(context.file_extension)},
        {"app_id", context.app_id},
    };
}

namespace {

struct DisplayName {
    std::string_view executable; // lower case, without ".exe"
    std::string_view name;
};

// Terminal emulators of the Windows and Linux desktops show as "Terminal".
constexpr std::array kDisplayNames{
    DisplayName{"cmd", "Terminal"},
    DisplayName{"powershell", "Terminal"},
    DisplayName{"windowsterminal", "Terminal"},
    DisplayName{"gnome-terminal-server", "Terminal"},
    DisplayName{"gnome-terminal", "Terminal"},
    DisplayName{"kgx", "Terminal"},
    DisplayName{"ptyxis", "Terminal"},
    DisplayName{"konsole", "Terminal"},
    DisplayName{"yakuake", "Terminal"},
    DisplayName{"xterm", "Terminal"},
    DisplayName{"uxterm", "Terminal"},
    DisplayName{"x-terminal-emulator", "Terminal"},
    DisplayName{"xfce4-terminal", "Terminal"},
    DisplayName{"mate-terminal", "Terminal"},
    DisplayName{"lxterminal", "Terminal"},
    DisplayName{"qterminal", "Terminal"},
    DisplayName{"deepin-terminal", "Terminal"},
    DisplayName{"terminator", "Terminal"},
    DisplayName{"tilix", "Terminal"},
    DisplayName{"guake", "Terminal"},
    DisplayName{"tilda", "Terminal"},
    DisplayName{"terminology", "Terminal"},
    DisplayName{"sakura", "Terminal"},
    DisplayName{"kitty", "Terminal"},
    DisplayName{"alacritty", "Terminal"},
    DisplayName{"foot", "Terminal"},
    DisplayName{"urxvt", "Terminal"},
    DisplayName{"rxvt", "Terminal"},
    DisplayName{"st", "Terminal"},
    DisplayName{"code", "Visual Studio Code"},
    DisplayName{"cursor", "Cursor"},
    DisplayName{"chrome", "Google Chrome"},
    DisplayName{"msedge", "Microsoft Edge"},
    DisplayName{"firefox", "Firefox"},
    DisplayName{"firefox-esr", "Firefox"},
};

struct Classification {
    std::array<std::string_view, 6> any_of; // empty entries are unused
    std::string_view app_id;
};

// Tested in order after the "vscode" rule; the first match decides.
constexpr std::array kClassifications{
    Classification{{"terminal", "iterm", "warp", "alacritty", "kitty", "hyper"}, "terminal"},
    Classification{{"chrome"}, "chrome"},
    Classification{{"firefox"}, "firefox"},
    Classification{{"safari"}, "safari"},
    Classification{{"slack"}, "slack"},
    Classification{{"discord"}, "discord"},
    Classification{{"notion"}, "notion"},
    Classification{{"figma"}, "figma"},
    Classification{{"xcode"}, "xcode"},
    Classification{{"intellij", "webstorm", "pycharm"}, "jetbrains"},
    Classification{{"cursor"}, "cursor"},
};

constexpr std::array<std::string_view, 3> kEditorTitleMarkers{"Visual Studio Code", "VSCode",
                                                              "Code - OSS"};
constexpr std::string_view kTitleSeparator = " - ";
constexpr std::string_view kExeSuffix = ".exe";

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool matches(const Classification& row, std::string_view lower_name) {
    for (std::string_view part : row.any_of) {
        if (!part.empty() && contains(lower_name, part))
            return true;
    }
    return false;
}

// Letters, digits and spaces of the lower-cased name; its first word.
std::string derived_app_id(std::string_view lower_name) {
    std::string word;
    for (char32_t code_point : to_code_points(lower_name)) {
        if (code_point == U' ') {
            if (!word.empty())
                break;
            continue;
        }
        if (is_letter_or_digit(code_point))
            append_utf8(word, code_point);
    }
    return word.empty() ? "unknown" : word;
}

} // namespace

std::string display_name_of(const std::optional<std::string>& executable_name) {
    if (!executable_name || executable_name->empty())
        return "Unknown";
    std::string_view name = *executable_name;
    while (name.ends_with(kExeSuffix))
        name.remove_suffix(kExeSuffix.size());
    const std::string lower_name = to_lower(name);
    for (const DisplayName& entry : kDisplayNames) {
        if (entry.executable == lower_name)
            return std::string(entry.name);
    }
    return decode_utf8_lossy(name);
}

std::string app_id_of(std::string_view display_name) {
    const std::string lower_name = to_lower(display_name);
    if (contains(lower_name, "visual studio code") ||
        (contains(lower_name, "code") && !contains(lower_name, "xcode")))
        return "vscode";
    for (const Classification& row : kClassifications) {
        if (matches(row, lower_name))
            return std::string(row.app_id);
    }
    return derived_app_id(lower_name);
}

EditorFile editor_file_of(std::string_view app_id, std::string_view title) {
    if (app_id != "vscode" && app_id != "cursor")
        return {};
    bool marked = false;
    for (std::string_view marker : kEditorTitleMarkers)
        marked = marked || contains(title, marker);
    if (!marked)
        return {};
    const std::string_view piece = trim_white_space(title.substr(0, title.find(kTitleSeparator)));
    if (const std::size_t dot = piece.rfind('.'); dot != std::string_view::npos)
        return {std::string(piece), to_lower(piece.substr(dot + 1))};
    if (piece.starts_with("Untitled"))
        return {std::string(piece), std::nullopt};
    return {};
}

WindowContext window_context_of(const std::optional<ForegroundWindow>& window) {
    if (!window)
        return {};
    WindowContext context;
    context.window_title = decode_utf8_lossy(window->title);
    context.app_name = display_name_of(window->executable_name);
    context.app_id = app_id_of(context.app_name);
    EditorFile file = editor_file_of(context.app_id, context.window_title);
    context.file_name = std::move(file.name);
    context.file_extension = std::move(file.extension);
    return context;
}

PasteKeys paste_keys_of(const WindowContext& context) {
    return context.app_id == "terminal" ? PasteKeys::CtrlShiftV : PasteKeys::CtrlV;
}

} // namespace kestrelon
