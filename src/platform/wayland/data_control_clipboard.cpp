#include "platform/wayland/data_control_clipboard.h"

#include "core/input/clipboard_content.h"
#include "platform/posix/pipe_transfer.h"
#include "platform/wayland/clipboard_keeper.h"
#include "platform/wayland/data_control_device.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace kestrelon {
namespace {

using namespace std::chrono_literals;
using Clock = DataControlDevice::Clock;

// For reading every type of the user's content, all together.
constexpr auto kSaveDeadline = 3s;
// For writing the text to a window that asked for it.
constexpr auto kServeDeadline = 2s;

std::vector<std::string> offered_types() {
    std::vector<std::string> types(std::begin(kPastedTextTypes), std::end(kPastedTextTypes));
    types.emplace_back(kHistoryHintType);
    return types;
}

// Names the idle watcher in the process's thread list (at most 15 bytes).
constexpr const char* kWatcherThreadName = "kestrelon-clip";

// One connection for every paste: KWin looks a new client up among the
// desktop entries before it answers, which costs about a second here. While
// no paste runs, a watcher thread handles the selection's events, so they
// never pile up unread; a paste stops it and has the connection to itself,
// and pastes on two threads take turns.
class SharedDevice {
public:
    ~SharedDevice() { stop_watching(); }

    // The connection for one paste, (re)opened when it is missing or broke.
    Result<DataControlDevice*> take() {
        in_use_.lock();
        stop_watching();
        if (!device_ || device_->broken()) {
            device_.reset();
            auto opened = DataControlDevice::open();
            if (!opened) {
                in_use_.unlock();
                return fail(opened.error());
            }
            device_ = std::move(*opened);
        }
        return device_.get();
    }

    void give_back() {
        start_watching();
        in_use_.unlock();
    }

private:
    void start_watching() {
        if (!device_ || device_->broken())
            return;
        wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake_)
            return; // without a wake-up the watcher could not be stopped
        stopping_ = false;
        watcher_ = std::thread([this] {
            pthread_setname_np(pthread_self(), kWatcherThreadName);
            // A broken connection ends the watch; the next paste reconnects.
            (void)device_->dispatch_until([this] { return stopping_.load(); }, std::nullopt,
                                          wake_.get());
        });
    }

    void stop_watching() {
        if (!watcher_.joinable())
            return;
        stopping_ = true;
        const std::uint64_t one = 1;
        while (::write(wake_.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
        watcher_.join();
        wake_.reset();
    }

    std::mutex in_use_;
    std::unique_ptr<DataControlDevice> device_;
    std::thread watcher_;
    UniqueFd wake_;
    std::atomic<bool> stopping_ = false;
};

// Holds the shared connection for as long as one Clipboard lives.
class DeviceLease {
public:
    explicit DeviceLease(std::shared_ptr<SharedDevice> owner, DataControlDevice* device)
        : owner_(std::move(owner)), device_(device) {}
    ~DeviceLease() { owner_->give_back(); }
    DeviceLease(const DeviceLease&) = delete;
    DeviceLease& operator=(const DeviceLease&) = delete;

    DataControlDevice* operator->() const { return device_; }

private:
    std::shared_ptr<SharedDevice> owner_;
    DataControlDevice* device_;
};

class DataControlClipboard final : public Clipboard {
public:
    DataControlClipboard(std::shared_ptr<SharedDevice> shared, DataControlDevice* device,
                         std::string keeper_path)
        : device_(std::move(shared), device), keeper_path_(std::move(keeper_path)) {}
    // The connection outlives this object: an offer still standing (its
    // restore failed) must not call back into it.
    ~DataControlClipboard() override { device_->withdraw_offer(); }
    DataControlClipboard(const DataControlClipboard&) = delete;
    DataControlClipboard& operator=(const DataControlClipboard&) = delete;

    Status save() override {
        TRY(device_->round_trip());
        ClipboardContent content;
        std::size_t kept = 0;
        const auto deadline = Clock::now() + kSaveDeadline;
        for (const std::string& type : types_worth_keeping(device_->selection_types())) {
            const auto within_limit = [&](std::size_t read) {
                return within_clipboard_limit(kept + read, type);
            };
            std::string data = TRY(device_->read(type, deadline, within_limit));
            kept += data.size();
            content.push_back(ClipboardItem{type, std::move(data)});
        }
        saved_ = std::move(content);
        return {};
    }

    // Reads while the offer is being set up (a clipboard keeper copying
    // every new selection at once) are served but not counted: the paste
    // keys go only after this returns.
    Status offer_for_one_paste(std::string_view text) override {
        text_ = std::string(text);
        counting_ = false;
        pasted_.reset();
        TRY(device_->offer(offered_types(), [this](std::string_view type, UniqueFd fd) {
            serve(type, std::move(fd));
        }));
        counting_ = true;
        return {};
    }

    Status wait_until_pasted(std::chrono::milliseconds deadline) override {
        if (!counting_)
            return fail("nothing was offered");
        const bool ended = TRY(device_->dispatch_until(
            [this] { return pasted_.has_value() || device_->offer_cancelled(); },
            Clock::now() + deadline));
        if (!ended)
            return fail("no window asked for the text within " + std::to_string(deadline.count()) +
                        " ms");
        if (!pasted_)
            return fail("another program took the clipboard before a window asked for the text");
        return with_context(std::move(*pasted_), "the text could not be handed to the window");
    }

    Status restore() override {
        if (!saved_ || saved_->empty())
            return device_->clear();
        return hand_to_clipboard_keeper(keeper_path_, *saved_);
    }

private:
    void serve(std::string_view type, UniqueFd fd) {
        if (type == kHistoryHintType) {
            // A keeper that went away misses the hint; nothing else depends on it.
            (void)write_before(fd.get(), kHistoryHintValue, Clock::now() + kServeDeadline);
            return;
        }
        Status written = write_before(fd.get(), text_, Clock::now() + kServeDeadline);
        if (counting_ && is_paste_read(type) && !pasted_)
            pasted_ = std::move(written);
    }

    DeviceLease device_;
    std::string keeper_path_;
    std::optional<ClipboardContent> saved_;
    std::string text_;
    bool counting_ = false;
    // The first counted read's outcome, once a window asked.
    std::optional<Status> pasted_;
};

} // namespace

ClipboardFactory data_control_clipboard_factory(std::string keeper_path) {
    auto shared = std::make_shared<SharedDevice>();
    return [shared, keeper_path = std::move(keeper_path)]() -> Result<std::unique_ptr<Clipboard>> {
        if (::access(keeper_path.c_str(), X_OK) != 0)
            return fail("the clipboard keeper " + keeper_path + " is missing");
        DataControlDevice* device = TRY(shared->take());
        return std::make_unique<DataControlClipboard>(shared, device, keeper_path);
    };
}

} // namespace kestrelon
