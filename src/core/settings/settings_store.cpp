#include "core/settings/settings_store.h"

#include "core/json_text.h"

#include <algorithm>

namespace kestrelon {
namespace {

// Why bytes read from the settings file give no settings object; nullopt
// when they do.
std::optional<std::string> unusable_because(const std::string& bytes, Json& parsed) {
    // Too deep counts as unreadable: copying or saving such a value would
    // recurse once per level and overflow the stack.
    if (json_nested_too_deeply(bytes))
        return "it nests deeper than " + std::to_string(kMaxJsonNesting) + " levels";
    parsed = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return "it is not valid JSON";
    if (!parsed.is_object())
        return "it is not a JSON object";
    return std::nullopt;
}

} // namespace

void SettingsStore::Changes::apply_to(Json& object) const {
    if (cleared)
        object = Json::object();
    // In the order they were made, so new keys land in the file in the order
    // the memory has them.
    std::vector<const std::pair<const std::string, PendingChange>*> in_order;
    for (const auto& entry : keys)
        in_order.push_back(&entry);
    std::ranges::sort(in_order, {}, [](const auto* entry) { return entry->second.generation; });
    for (const auto* entry : in_order) {
        if (entry->second.value)
            object[entry->first] = *entry->second.value;
        else
            object.erase(entry->first);
    }
}

SettingsStore::SettingsStore(std::filesystem::path path, std::shared_ptr<SettingsFileIo> io,
                             std::unique_ptr<DebounceTimer> timer, LogSink& log)
    : path_(std::move(path)), io_(std::move(io)), log_(log), timer_(std::move(timer)) {
    io_->remove_stale_temporaries(path_);
    data_ = load();
}

SettingsStore::~SettingsStore() {
    // Stop the timer before any other member goes.
    timer_.reset();
}

Result<std::optional<Json>> SettingsStore::read_file(bool held) {
    Result<std::optional<std::string>> bytes = io_->read(path_);
    std::string problem;
    if (!bytes) {
        problem = bytes.error();
    } else if (!*bytes) {
        return std::optional(Json::object());
    } else {
        Json parsed;
        auto unusable = unusable_because(**bytes, parsed);
        if (!unusable)
            return std::optional(std::move(parsed));
        problem = *unusable;
    }
    if (!held) {
        // Another process may be replacing the file or moving it aside right
        // now: look again under the lock before deciding. Without the lock
        // (a folder we cannot write) the move below fails on its own.
        if (auto lock = io_->lock(path_))
            return read_file(/*held=*/true);
    }
    // Never written over: the user's file may be one stray comma away from
    // their settings.
    auto aside = io_->move_aside(path_);
    if (!aside)
        return fail("Kestrelon settings " + path_.string() + " could not be read (" + problem +
                    ") and could not be moved aside: " + aside.error());
    log_.error("Kestrelon settings " + path_.string() + " could not be read (" + problem +
               "); moved it to " + aside->string() + " and started from defaults");
    return std::optional<Json>();
}

Json SettingsStore::load() {
    auto data = read_file(/*held=*/false);
    if (!data) {
        log_.error(data.error() + "; starting from defaults without saving over it");
        return Json::object();
    }
    return data->value_or(Json::object());
}

void SettingsStore::record_change(const std::string& key, std::optional<Json> value) {
    changes_.keys[key] = PendingChange{std::move(value), ++generation_};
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
        data_[key] = value;
        record_change(key, std::move(value));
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
        record_change(std::string(key), std::nullopt);
    }
    schedule_autosave();
    return true;
}

void SettingsStore::clear() {
    {
        std::lock_guard lock(data_mutex_);
        data_ = Json::object();
        changes_.keys.clear();
        changes_.cleared = ++generation_;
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
    changes_ = Changes{};
}

Status SettingsStore::save() {
    return write_changes(/*only_if_changed=*/false);
}

Status SettingsStore::save_if_changed() {
    return write_changes(/*only_if_changed=*/true);
}

Status SettingsStore::write_changes(bool only_if_changed) {
    std::lock_guard save_lock(save_mutex_);
    Changes taken;
    Json memory;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(data_mutex_);
        if (only_if_changed && changes_.empty())
            return {};
        taken = changes_;
        memory = data_;
        generation = generation_;
    }
    // Read, change and write under the lock every process's save takes, so
    // that a key another program wrote in the meantime survives this save.
    // A file broken while we ran has been moved aside: what we last knew of
    // it is the base then.
    auto file_lock = TRY(io_->lock(path_));
    Json merged = TRY(read_file(/*held=*/true)).value_or(std::move(memory));
    taken.apply_to(merged);
    TRY(io_->write_atomically(path_, json_text(merged, 2) + "\n"));
    file_lock.reset();

    std::lock_guard lock(data_mutex_);
    std::erase_if(changes_.keys, [generation](const auto& entry) {
        return entry.second.generation <= generation;
    });
    if (changes_.cleared && *changes_.cleared <= generation)
        changes_.cleared.reset();
    // The file's keys as written, with the changes made during the save on top.
    data_ = std::move(merged);
    changes_.apply_to(data_);
    return {};
}

} // namespace kestrelon
