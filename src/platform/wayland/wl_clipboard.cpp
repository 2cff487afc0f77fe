#include "platform/wayland/wl_clipboard.h"

#include "core/input/clipboard_paste.h"

#include "platform/posix/posix_file.h"
#include "platform/posix/posix_process_launcher.h"
#include "platform/posix/process_environment.h"
#include "platform/posix/temporary_name.h"
#include "platform/posix/unique_fd.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kProgramDeadline = 2000ms;
// KWin 5.27 never answers wl-paste on an empty clipboard: it waits for ever.
// An answer takes a few milliseconds, so one this late means empty.
constexpr auto kEmptyClipboardDeadline = 1500ms;
constexpr auto kOfferPoll = 10ms;
constexpr auto kOfferDeadline = 2000ms;
// The type the text is offered as (with wl-copy's text aliases): every
// terminal asks for it.
constexpr std::string_view kTextType = "text/plain;charset=utf-8";

ProcessRequest request(std::string program, std::vector<std::string> arguments,
                       std::chrono::milliseconds deadline = kProgramDeadline) {
    return ProcessRequest{.program = std::move(program),
                          .arguments = std::move(arguments),
                          .search_path = process_environment("PATH"),
                          .deadline = deadline};
}

std::string first_line(std::string_view text) {
    return std::string(text.substr(0, text.find('\n')));
}

// wl-paste's answer for an empty clipboard, where the compositor gives one.
bool says_empty(const FinishedProcess& finished) {
    return finished.standard_error.find("Nothing is copied") != std::string::npos ||
           finished.standard_error.find("No selection") != std::string::npos;
}

Result<FinishedProcess> run(const ProcessRequest& request) {
    auto finished = TRY(with_context(run_program(request, {}), request.program));
    if (finished.exit_code != 0 && !says_empty(finished))
        return fail(request.program + ": " + first_line(finished.standard_error));
    return finished;
}

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (end > 0)
            lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// The types on offer now; empty when the clipboard is empty.
Result<std::vector<std::string>> offered_types() {
    auto listed = run_program(request("wl-paste", {"--list-types"}, kEmptyClipboardDeadline), {});
    if (!listed && listed.error() == kDeadlineMissed)
        return std::vector<std::string>{};
    if (!listed)
        return fail("wl-paste: " + listed.error());
    if (listed->exit_code != 0) {
        if (says_empty(*listed))
            return std::vector<std::string>{};
        return fail("wl-paste: " + first_line(listed->standard_error));
    }
    return lines_of(listed->standard_output);
}

// A file only this user can read, in the runtime folder where there is one.
Result<std::filesystem::path> write_private_file(std::string_view content) {
    const std::optional<std::string> runtime = process_environment("XDG_RUNTIME_DIR");
    const std::filesystem::path folder = runtime && !runtime->empty()
                                             ? std::filesystem::path(*runtime)
                                             : std::filesystem::temp_directory_path();
    const std::filesystem::path file = folder / ("kestrelon-clipboard-" + random_temporary_name());
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return fail("could not create " + file.string() + ": " + system_error(errno));
    if (Status written = write_all(fd.get(), content); !written) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return fail(written.error());
    }
    return file;
}

class WlClipboard final : public Clipboard {
public:
    ~WlClipboard() override { end_offer(); }

    Status save() override {
        saved_.reset();
        saved_types_ = TRY(offered_types());
        if (saved_types_.empty())
            return {};
        auto data = TRY(run(request("wl-paste", {"--no-newline", "--type", saved_types_.front()})));
        saved_ = SavedContent{saved_types_.front(), std::move(data.standard_output)};
        return {};
    }

    // wl-copy in the foreground ends after one paste: its end is the
    // paste. The keys may go once the clipboard lists our offer.
    Status offer_for_one_paste(std::string_view text) override {
        end_offer();
        offer_ = std::async(
            std::launch::async,
            [request = request("wl-copy",
                               {"--foreground", "--paste-once", "--type", std::string(kTextType),
                                "--", std::string(text)},
                               kPasteDeadline + kOfferDeadline + 5s)] { return run(request); });
        const auto started = Clock::now();
        while (Clock::now() - started < kOfferDeadline) {
            if (offer_.wait_for(0ms) == std::future_status::ready) {
                auto ended = offer_.get();
                return fail(ended ? "wl-copy ended before offering the text" : ended.error());
            }
            // wl-copy offers text under the usual text aliases too; content
            // with the very same types cannot be told apart, and a moment's
            // wait stands in for the check.
            const std::vector<std::string> types = TRY(offered_types());
            if (std::ranges::find(types, kTextType) != types.end() &&
                (types != saved_types_ || Clock::now() - started > 300ms))
                return {};
            std::this_thread::sleep_for(kOfferPoll);
        }
        end_offer();
        return fail("wl-copy did not take the clipboard within " +
                    std::to_string(kOfferDeadline.count()) + " ms");
    }

    Status wait_until_pasted(std::chrono::milliseconds deadline) override {
        if (!offer_.valid())
            return fail("nothing was offered");
        if (offer_.wait_for(deadline) != std::future_status::ready) {
            end_offer();
            return fail("no window asked for the text within " + std::to_string(deadline.count()) +
                        " ms");
        }
        auto ended = offer_.get();
        if (!ended)
            return fail(ended.error());
        return {};
    }

    // Bytes of any kind go through a file read as wl-copy's standard input;
    // wl-copy then serves them from the background, as a copy would.
    Status restore() override {
        end_offer();
        if (!saved_) {
            TRY(run(request("wl-copy", {"--clear"})));
            return {};
        }
        const std::filesystem::path file = TRY(write_private_file(saved_->data));
        auto restored = run(request("/bin/sh", {"-c", "exec wl-copy --type \"$1\" < \"$2\"", "sh",
                                                saved_->mime_type, file.string()}));
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        if (!restored)
            return fail(restored.error());
        return {};
    }

private:
    // An offer still standing is taken back: clearing the clipboard ends
    // the wl-copy that serves it.
    void end_offer() {
        if (!offer_.valid())
            return;
        if (offer_.wait_for(0ms) != std::future_status::ready)
            (void)run(request("wl-copy", {"--clear"}));
        (void)offer_.get();
    }

    // What the clipboard held: the type its owner offered first, and its bytes.
    struct SavedContent {
        std::string mime_type;
        std::string data;
    };

    std::vector<std::string> saved_types_;
    std::optional<SavedContent> saved_;
    std::future<Result<FinishedProcess>> offer_;
};

} // namespace

ClipboardFactory wl_clipboard_factory() {
    return []() -> Result<std::unique_ptr<Clipboard>> {
        for (const char* program : {"wl-copy", "wl-paste"}) {
            if (!resolve_program(request(program, {})))
                return fail(std::string(program) + " is not installed (Debian: wl-clipboard)");
        }
        return std::make_unique<WlClipboard>();
    };
}

} // namespace kestrelon
