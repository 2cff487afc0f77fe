#pragma once

// The seat's clipboard through wlr-data-control (zwlr_data_control_manager_v1,
// which KWin 5.27 and wlroots offer to any client), on a connection of its
// own driven by one thread at a time: events are handled only inside these
// calls, and every wait has a deadline (or waits for the selection to change
// hands, or for a wake-up).
//
//     auto device = TRY(DataControlDevice::open());
//     for (const std::string& type : device->selection_types()) ...
//     TRY(device->offer(types, [](std::string_view type, UniqueFd fd) { ... }));
//     const bool done = TRY(device->dispatch_until([&] { return read; }, deadline));

#include "core/result.h"
#include "platform/posix/unique_fd.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace kestrelon {

class WaylandGlobals;

class DataControlDevice {
public:
    using Clock = std::chrono::steady_clock;
    // Answers a reader of our offer: the bytes of `mime_type` go into `fd`.
    using SendHandler = std::function<void(std::string_view mime_type, UniqueFd fd)>;

    // Fails when there is no compositor, no seat, or no data control.
    static Result<std::unique_ptr<DataControlDevice>> open();
    ~DataControlDevice();
    DataControlDevice(const DataControlDevice&) = delete;
    DataControlDevice& operator=(const DataControlDevice&) = delete;

    // The types the clipboard's owner offers now; none: the clipboard is
    // empty. Up to date as of the last dispatch.
    const std::vector<std::string>& selection_types() const { return selection_types_; }
    // The current selection's bytes in `mime_type`; `check` is asked with
    // the bytes read so far and may end the read with its failure.
    Result<std::string> read(const std::string& mime_type, Clock::time_point deadline,
                             const std::function<Status(std::size_t)>& check);

    // Takes the clipboard with an offer of `types`, answered by `send`,
    // until another client takes it (offer_cancelled()).
    Status offer(std::span<const std::string> types, SendHandler send);
    // Empties the clipboard; an offer of ours ends with it.
    Status clear();
    // Stops answering for our offer (the compositor then empties the
    // clipboard if it was still ours).
    void withdraw_offer();
    bool offer_cancelled() const { return !source_; }

    // Sends what is queued and handles every event up to now.
    Status round_trip();
    // Handles events until `done` holds (true) or the deadline passes
    // (false; none: waits as long as the connection lasts). `done` is asked
    // again whenever `wake_fd` (if any) becomes readable.
    Result<bool> dispatch_until(const std::function<bool()>& done,
                                std::optional<Clock::time_point> deadline, int wake_fd = -1);
    // Whether the connection broke (the compositor quit or refused us).
    bool broken() const;

    // Called by the protocol listeners.
    void offer_introduced(zwlr_data_control_offer_v1* offer);
    void type_offered(zwlr_data_control_offer_v1* offer, const char* mime_type);
    void selection_changed(zwlr_data_control_offer_v1* offer);
    void device_finished() { finished_ = true; }
    void send_requested(const char* mime_type, int fd);
    void source_cancelled(zwlr_data_control_source_v1* source);

private:
    DataControlDevice() = default;
    Status usable() const;
    Result<bool> connection_failure();

    std::unique_ptr<WaylandGlobals> globals_;
    wl_seat* seat_ = nullptr;
    zwlr_data_control_manager_v1* manager_ = nullptr;
    zwlr_data_control_device_v1* device_ = nullptr;
    // Offers announced but not yet made the selection, with their types.
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> announced_;
    zwlr_data_control_offer_v1* selection_ = nullptr;
    std::vector<std::string> selection_types_;
    zwlr_data_control_source_v1* source_ = nullptr;
    SendHandler send_;
    bool finished_ = false;
};

} // namespace kestrelon
