#include "core/settings/settings_store.h"

#include "core/json_text.h"

namespace kestrelon {

SettingsStore::SettingsStore(std::filesystem::path path, std::shared_ptr<SettingsFileIo> io,
                             std::unique_ptr<DebounceTimer> timer, LogSink& log)
    : path_(std::move(path)), io_(std::move(io)), log_(log), timer_(std::move(timer)) {
    data_ = load();
}

SettingsStore::~SettingsStore() {
    // Stop the timer before any other member goes.
    timer_.reset();
}

Json SettingsStore::load() const {
    std::optional<std::string> text = io_->read(path_);
    // Too deep counts as unreadable: copying or saving such a value would
    // recurse once per level and overflow the stack.
    if (!text || json_nested_too_deeply(*text))
        return Json::object();
    Json parsed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object())
        return Json::object();
    return parsed;
}

void SettingsStore::mark_changed() {
    ++generation_;
}

void SettingsStore::schedule_autosave() {
    // Runs on the timer's thread; nobody waits for it, so a failure can only
    // be logged. The next change or explicit save tries again.
    timer_->arm(kSettingsAutosaveDelay, [this] {
        if (Status saved = save_if_changed(); !saved)
            log_.error("Could not save Kestrelon settings: " + saved.error());
    });
}

void SettingsStore::set(const std::string& key, Json value) {
    {
        std::lock_guard lock(data_mutex_);
        data_[key] = std::move(value);
        mark_changed();
    }
    schedule_autosave();
}

std::optional<Json> SettingsStore::get(std::string_view key) const {
    std::lock_guard lock(data_mutex_);
    auto found = data_.find(key);
    if (found == data_.end())
        return std::nullopt;
    return *found;
}

bool SettingsStore::has(std::string_view key) const {
    std::lock_guard lock(data_mutex_);
    return data_.contains(key);
}

bool SettingsStore::erase(std::string_view key) {
    {
        std::lock_guard lock(data_mutex_);
        auto found = data_.find(key);
        if (found == data_.end())
            return false;
        data_.erase(found);
        mark_changed();
    }
    schedule_autosave();
    return true;
}

void SettingsStore::clear() {
    {
        std::lock_guard lock(data_mutex_);
        data_ = Json::object();
        mark_changed();
    }
    schedule_autosave();
}

std::vector<std::string> SettingsStore::keys() const {
    std::lock_guard lock(data_mutex_);
    std::vector<std::string> result;
    for (const auto& [key, value] : data_.items())
        result.push_back(key);
    return result;
}

std::vector<Json> SettingsStore::values() const {
    std::lock_guard lock(data_mutex_);
    std::vector<Json> result;
    for (const auto& [key, value] : data_.items())
        result.push_back(value);
    return result;
}

std::vector<std::pair<std::string, Json>> SettingsStore::entries() const {
    std::lock_guard lock(data_mutex_);
    std::vector<std::pair<std::string, Json>> result;
    for (const auto& [key, value] : data_.items())
        result.emplace_back(key, value);
    return result;
}

std::size_t SettingsStore::length() const {
    std::lock_guard lock(data_mutex_);
    return data_.size();
}

void SettingsStore::reload() {
    std::lock_guard save_lock(save_mutex_);
    Json fresh = load();
    std::lock_guard lock(data_mutex_);
    data_ = std::move(fresh);
    // The memory now matches the file: nothing is left to save.
    saved_generation_ = ++generation_;
}

Status SettingsStore::save() {
    return write_snapshot(/*only_if_changed=*/false);
}

Status SettingsStore::save_if_changed() {
    return write_snapshot(/*only_if_changed=*/true);
}

Status SettingsStore::write_snapshot(bool only_if_changed) {
    std::lock_guard save_lock(save_mutex_);
    std::string text;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(data_mutex_);
        if (only_if_changed && generation_ == saved_generation_)
            return {};
        generation = generation_;
        text = json_text(data_, 2);
    }
    text += '\n';
    TRY(io_->write_atomically(path_, text));
    std::lock_guard lock(data_mutex_);
    saved_generation_ = generation;
    return {};
}

} // namespace kestrelon
