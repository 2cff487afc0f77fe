#include "platform/wayland/data_control_device.h"

#include "platform/posix/pipe_transfer.h"
#include "platform/posix/posix_file.h"
#include "platform/wayland/wayland_globals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client.h>

#include <algorithm>
#include <cerrno>

namespace kestrelon {
namespace {

constexpr const char* kManagerInterface = "zwlr_data_control_manager_v1";

DataControlDevice* device_of(void* data) {
    return static_cast<DataControlDevice*>(data);
}

void on_offer_type(void* data, zwlr_data_control_offer_v1* offer, const char* mime_type) {
    device_of(data)->type_offered(offer, mime_type);
}
constexpr zwlr_data_control_offer_v1_listener kOfferListener{on_offer_type};

void on_data_offer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    device_of(data)->offer_introduced(offer);
}
void on_selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
    device_of(data)->selection_changed(offer);
}
void on_finished(void* data, zwlr_data_control_device_v1*) {
    device_of(data)->device_finished();
}
// Bound at version 1, so no primary selection arrives; the slot must exist.
void on_primary_selection(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
constexpr zwlr_data_control_device_v1_listener kDeviceListener{on_data_offer, on_selection,
                                                               on_finished, on_primary_selection};

void on_send(void* data, zwlr_data_control_source_v1*, const char* mime_type, int fd) {
    device_of(data)->send_requested(mime_type, fd);
}
void on_cancelled(void* data, zwlr_data_control_source_v1* source) {
    device_of(data)->source_cancelled(source);
}
constexpr zwlr_data_control_source_v1_listener kSourceListener{on_send, on_cancelled};

} // namespace

Result<std::unique_ptr<DataControlDevice>> DataControlDevice::open() {
    std::unique_ptr<DataControlDevice> device(new DataControlDevice());
    device->globals_ = TRY(WaylandGlobals::connect());
    WaylandGlobals& globals = *device->globals_;
    const auto manager = globals.offered(kManagerInterface);
    if (!manager)
        return fail("the compositor offers no clipboard control (zwlr_data_control_manager_v1)");
    const auto seat = globals.offered("wl_seat");
    if (!seat)
        return fail("the compositor offers no seat");
    device->seat_ = static_cast<wl_seat*>(globals.bind(*seat, &wl_seat_interface, 1));
    device->manager_ = static_cast<zwlr_data_control_manager_v1*>(
        globals.bind(*manager, &zwlr_data_control_manager_v1_interface, 1));
    device->device_ = zwlr_data_control_manager_v1_get_data_device(device->manager_, device->seat_);
    zwlr_data_control_device_v1_add_listener(device->device_, &kDeviceListener, device.get());
    // The compositor answers get_data_device with the current selection; a
    // round trip without one means the clipboard is empty (KWin 5.27 sends
    // nothing then, where the protocol asks for a null selection).
    TRY(device->round_trip());
    return device;
}

DataControlDevice::~DataControlDevice() {
    withdraw_offer();
    for (const auto& [offer, types] : announced_)
        zwlr_data_control_offer_v1_destroy(offer);
    if (selection_)
        zwlr_data_control_offer_v1_destroy(selection_);
    if (device_)
        zwlr_data_control_device_v1_destroy(device_);
    if (manager_)
        zwlr_data_control_manager_v1_destroy(manager_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (globals_)
        (void)globals_->flush(); // the destroys reach the compositor before we hang up
}

void DataControlDevice::offer_introduced(zwlr_data_control_offer_v1* offer) {
    announced_[offer];
    zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, this);
}

void DataControlDevice::type_offered(zwlr_data_control_offer_v1* offer, const char* mime_type) {
    announced_[offer].emplace_back(mime_type);
}

void DataControlDevice::selection_changed(zwlr_data_control_offer_v1* offer) {
    if (selection_)
        zwlr_data_control_offer_v1_destroy(selection_);
    selection_ = offer;
    selection_types_.clear();
    if (const auto found = announced_.find(offer); found != announced_.end()) {
        selection_types_ = std::move(found->second);
        announced_.erase(found);
    }
}

void DataControlDevice::send_requested(const char* mime_type, int fd) {
    UniqueFd owned(fd);
    if (send_)
        send_(mime_type, std::move(owned));
}

void DataControlDevice::source_cancelled(zwlr_data_control_source_v1* source) {
    if (source == source_)
        withdraw_offer();
}

void DataControlDevice::withdraw_offer() {
    if (source_)
        zwlr_data_control_source_v1_destroy(source_);
    source_ = nullptr;
    send_ = nullptr;
}

Status DataControlDevice::usable() const {
    if (finished_)
        return fail("the compositor ended clipboard control for this seat");
    return {};
}

Result<std::string> DataControlDevice::read(const std::string& mime_type,
                                            Clock::time_point deadline,
                                            const std::function<Status(std::size_t)>& check) {
    TRY(usable());
    if (!selection_)
        return fail("the clipboard is empty");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return fail("could not make a pipe: " + system_error(errno));
    UniqueFd read_end(ends[0]);
    UniqueFd write_end(ends[1]);
    zwlr_data_control_offer_v1_receive(selection_, mime_type.c_str(), write_end.get());
    TRY(globals_->flush());
    write_end.reset(); // the owner's copy is the only writer now
    return with_context(read_to_end_before(read_end.get(), deadline, check),
                        "the clipboard's owner did not send \"" + mime_type + "\"");
}

Status DataControlDevice::offer(std::span<const std::string> types, SendHandler send) {
    TRY(usable());
    withdraw_offer();
    source_ = zwlr_data_control_manager_v1_create_data_source(manager_);
    zwlr_data_control_source_v1_add_listener(source_, &kSourceListener, this);
    for (const std::string& type : types)
        zwlr_data_control_source_v1_offer(source_, type.c_str());
    send_ = std::move(send);
    zwlr_data_control_device_v1_set_selection(device_, source_);
    return round_trip();
}

Status DataControlDevice::clear() {
    TRY(usable());
    withdraw_offer();
    zwlr_data_control_device_v1_set_selection(device_, nullptr);
    return round_trip();
}

Status DataControlDevice::round_trip() {
    TRY(globals_->round_trip());
    return usable();
}

Result<bool> DataControlDevice::dispatch_until(const std::function<bool()>& done,
                                               std::optional<Clock::time_point> deadline,
                                               int wake_fd) {
    wl_display* display = globals_->display();
    while (!done()) {
        TRY(usable());
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return connection_failure();
            continue;
        }
        if (Status flushed = globals_->flush(); !flushed) {
            wl_display_cancel_read(display);
            return fail(flushed.error());
        }
        int wait = -1;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) {
                wl_display_cancel_read(display);
                return false;
            }
            wait = static_cast<int>(std::min<long long>(left.count(), 60'000));
        }
        pollfd watched[2] = {{wl_display_get_fd(display), POLLIN, 0}, {wake_fd, POLLIN, 0}};
        const int ready = ::poll(watched, wake_fd >= 0 ? 2 : 1, wait);
        if (ready <= 0 || !(watched[0].revents & (POLLIN | POLLERR | POLLHUP))) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno != EINTR)
                return fail("could not wait for the compositor: " + system_error(errno));
            continue;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return connection_failure();
    }
    return true;
}

bool DataControlDevice::broken() const {
    return wl_display_get_error(globals_->display()) != 0;
}

Result<bool> DataControlDevice::connection_failure() {
    TRY(globals_->round_trip()); // fails, saying why the connection broke
    return fail("the Wayland connection broke");
}

} // namespace kestrelon
