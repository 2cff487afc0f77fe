#include "core/settings/settings_registry.h"

namespace kestrelon {

SettingsRegistry::SettingsRegistry(Result<std::filesystem::path> data_directory,
                                   std::shared_ptr<SettingsFileIo> io,
                                   DebounceTimerFactory make_timer, LogSink& log)
    : data_directory_(std::move(data_directory)), io_(std::move(io)),
      make_timer_(std::move(make_timer)), log_(log) {}

SettingsRegistry::~SettingsRegistry() {
    // A change made just before closing would otherwise be lost with its
    // pending automatic save.
    std::lock_guard lock(mutex_);
    for (auto& [path, store] : stores_) {
        if (Status saved = store->save_if_changed(); !saved)
            log_.error("Could not save Kestrelon settings: " + saved.error());
    }
}

Result<std::shared_ptr<SettingsStore>> SettingsRegistry::open(std::string_view file_name) {
    if (!data_directory_)
        return fail(data_directory_.error());
    std::filesystem::path path = *data_directory_ / file_name;
    std::lock_guard lock(mutex_);
    std::shared_ptr<SettingsStore>& store = stores_[path];
    if (!store)
        store = std::make_shared<SettingsStore>(path, io_, make_timer_(), log_);
    return store;
}

} // namespace kestrelon
