// Install, repair and restore: the three operations that change a tool's
// configuration. Each step that writes goes through ConfigFiles; the user's
// earlier content is always still in place, put back, or in a backup beside
// the configuration, whatever step fails.

#include "core/adapters/binding_plan.h"
#include "core/adapters/cli_detection.h"
#include "core/adapters/content_hash.h"
#include "core/adapters/manifest.h"
#include "core/adapters/tool_adapters.h"

namespace kestrelon {
namespace {

// When a failed write cannot be undone either, the user must hear that our
// bindings may still be in the tool's file.
std::string rollback_failure(const std::string& cause) {
    return "The tool config could not be rolled back (" + cause + ")";
}

std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += separator;
        text += line;
    }
    return text;
}

// The configuration as it stands, or "The installed tool config is missing."
Result<std::string> read_installed_config(ConfigFiles& files, const std::filesystem::path& path,
                                          std::string_view label) {
    auto bytes = TRY(files.read_optional_file(path, label));
    if (!bytes)
        return fail("The installed tool config is missing.");
    return std::move(*bytes);
}

// The content the configuration had before the adapter wrote it: the backup
// the manifest names, or nothing when the adapter created the file.
Result<std::string> earlier_content(ConfigFiles& files, const Manifest& manifest) {
    if (!manifest.original_existed)
        return std::string();
    if (!manifest.backup_path)
        return fail("Adapter backup is missing from the manifest");
    auto bytes = TRY(files.read_optional_file(*manifest.backup_path, read_label::kAdapterBackup));
    if (!bytes)
        return fail("The adapter backup is missing.");
    return std::move(*bytes);
}

// Writes the configuration, then reads it back and plans over it once more,
// so that a file the planner can no longer read fails the operation.
Status write_and_replan(const AdapterContext& context, Profile profile,
                        const std::filesystem::path& config, std::string_view content) {
    TRY(context.files->write_file_atomically(config, content));
    auto written = TRY(context.files->read_optional_file(config, read_label::kToolConfig));
    TRY(plan_bindings(profile, written.value_or(std::string())));
    return {};
}

// The original backup's name. Within one second the stamped name repeats; it
// is reused when it holds the same bytes, but a backup holding other bytes
// (left by an install that was interrupted before its manifest) may be the
// only copy of the user's file, so a numbered sibling is taken instead.
std::filesystem::path original_backup_path(ConfigFiles& files, const std::filesystem::path& config,
                                           std::uint64_t seconds, std::string_view bytes) {
    const std::filesystem::path stamped = backup_path(config, BackupKind::OriginalBackup, seconds);
    std::filesystem::path candidate = stamped;
    for (int number = 2;; ++number) {
        auto existing = files.read_optional_file(candidate, read_label::kAdapterBackup);
        // An unreadable name is left to the write, which reports it.
        if (!existing || !*existing || **existing == bytes)
            return candidate;
        candidate = stamped;
        candidate += "-" + std::to_string(number);
    }
}

// Whether every entry of the adapter is still in the content as written:
// the tool's and the user's edits elsewhere do not count as a change.
bool bindings_in_place(Profile profile, std::string_view content) {
    auto plan = plan_bindings(profile, content);
    return plan && plan->in_place;
}

struct ToolPaths {
    std::filesystem::path home;
    std::filesystem::path config;
    std::filesystem::path manifest;
};

Result<std::filesystem::path> resolve_home(const AdapterContext& context) {
    return home_dir(context.environment);
}

ToolPaths paths_for(Profile profile, const std::filesystem::path& home,
                    const AdapterContext& context) {
    return {home, *config_path(profile, home, context.environment), manifest_path(profile, home)};
}

Result<Manifest> load_tool_manifest(Profile profile, const std::filesystem::path& home,
                                    const AdapterContext& context) {
    return load_manifest(*context.files, profile, home, context.environment);
}

Result<ToolAdapterStatus> repeated_install(Profile profile, const AdapterContext& context,
                                           const ToolPaths& paths, const CliDetection& detection) {
    Manifest manifest = TRY(load_tool_manifest(profile, paths.home, context));
    std::string current =
        TRY(read_installed_config(*context.files, paths.config, read_label::kToolConfig));
    if (content_hash(current) != manifest.installed_hash && !bindings_in_place(profile, current))
        return fail("The tool config changed after Kestrelon installed its bindings. "
                    "Reinstallation was blocked to preserve the original backup.");
    return tool_adapter_status(profile, paths.home, context, detection);
}

Result<ToolAdapterStatus> first_install(Profile profile, const AdapterContext& context,
                                        const ToolPaths& paths, const CliDetection& detection) {
    ConfigFiles& files = *context.files;
    auto original = TRY(files.read_optional_file(paths.config, read_label::kToolConfig));
    const bool existed = original.has_value();
    const std::string before = original.value_or(std::string());

    BindingPlan plan = TRY(plan_bindings(profile, before));
    if (!plan.conflicts.empty())
        return fail("Binding conflicts prevent installation: " + joined(plan.conflicts, "; "));

    const std::uint64_t seconds = TRY(seconds_since_epoch(*context.clock));
    std::optional<std::filesystem::path> backup;
    if (existed) {
        backup = original_backup_path(files, paths.config, seconds, before);
        TRY(files.write_file_atomically(*backup, before));
    }

    if (!TRY(config_unchanged(files, paths.config, existed, before))) {
        std::string text = "The tool config changed while Kestrelon was preparing the adapter. "
                           "Installation was cancelled.";
        if (backup)
            text += " The original backup remains at " + backup->string() + ".";
        return fail(std::move(text));
    }

    TRY(write_and_replan(context, profile, paths.config, plan.content));

    Manifest manifest{.version = 1,
                      .profile = std::string(to_string(profile)),
                      .config_path = paths.config.string(),
                      .backup_path = backup ? std::optional(backup->string()) : std::nullopt,
                      .original_existed = existed,
                      .installed_hash = content_hash(plan.content)};
    const std::string serialized =
        TRY(with_context(serialize_manifest(manifest), "Could not serialize adapter manifest"));
    if (auto written = files.write_file_atomically(paths.manifest, serialized); !written) {
        // Without a manifest nothing could take the bindings out again, so the
        // configuration goes back to what it was.
        const Status rolled_back = existed ? files.write_file_atomically(paths.config, before)
                                           : files.remove_file(paths.config);
        if (!rolled_back)
            return fail(written.error() + ". " + rollback_failure(rolled_back.error()) + ".");
        return fail(written.error());
    }
    return tool_adapter_status(profile, paths.home, context, detection);
}

// Repair after the user deleted the configuration: the deletion is theirs,
// so the file comes back holding only the adapter's entries, and a later
// restore deletes it again. The manifest keeps pointing at the original
// backup.
Result<ToolAdapterStatus> recreate_config(Profile profile, const AdapterContext& context,
                                          const ToolPaths& paths, const Manifest& old_manifest,
                                          const CliDetection& detection) {
    ConfigFiles& files = *context.files;
    BindingPlan plan = TRY(plan_bindings(profile, ""));
    if (!TRY(config_unchanged(files, paths.config, false, "")))
        return fail("The tool config changed while Kestrelon was preparing the repair. Repair "
                    "was cancelled.");
    TRY(write_and_replan(context, profile, paths.config, plan.content));
    Manifest manifest = old_manifest;
    manifest.original_existed = false;
    manifest.installed_hash = content_hash(plan.content);
    const std::string serialized = TRY(with_context(
        serialize_manifest(manifest), "Could not serialize repaired adapter manifest"));
    if (auto written = files.write_file_atomically(paths.manifest, serialized); !written) {
        const Status rolled_back = files.remove_file(paths.config);
        if (!rolled_back)
            return fail(written.error() + ". " + rollback_failure(rolled_back.error()) + ".");
        return fail(written.error() + ". The tool config was rolled back.");
    }
    return tool_adapter_status(profile, paths.home, context, detection);
}

// Restore after the user deleted the configuration: there is nothing to
// take the bindings out of, so only the manifest goes; the original backup
// stays where it is and the returned status says where.
Result<ToolAdapterStatus> forget_missing_config(Profile profile, const AdapterContext& context,
                                                const ToolPaths& paths, const Manifest& manifest) {
    TRY(with_context(context.files->remove_file(paths.manifest),
                     "Could not remove adapter manifest"));
    ToolAdapterStatus status = tool_adapter_status(profile, paths.home, context);
    status.message = "The tool config was missing, so only Kestrelon's adapter record was removed.";
    if (manifest.original_existed && manifest.backup_path)
        status.message += " The original backup is kept at " + *manifest.backup_path + ".";
    return status;
}

} // namespace

Result<ToolAdapterStatus> install_adapter(Profile profile, const AdapterContext& context) {
    const std::filesystem::path home = TRY(resolve_home(context));
    // One detection serves the checks and the status the install returns.
    const CliDetection detection = detect_cli(profile, home, context);
    const std::string id(to_string(profile));
    if (!detection.detected && detection.timed_out_path)
        return fail(id + " CLI was found at " + *detection.timed_out_path +
                    ", but it did not answer --version within " +
                    std::to_string(kVersionDeadline.count() / 1000) +
                    " seconds. Native mode remains available.");
    if (!detection.detected)
        return fail(id + " CLI was not detected in PATH or common user install locations. "
                         "Native mode remains available.");
    if (!detection.supported)
        return fail(id + " CLI " + detection.version_text.value_or("an unreadable version") +
                    " is outside Kestrelon's verified optimized-binding capability table. "
                    "Native mode remains available.");
    if (!config_path(profile, home))
        return fail("Terminal does not need an optimized adapter");
    ToolPaths paths = paths_for(profile, home, context);
    if (context.files->entry_exists(paths.manifest))
        return repeated_install(profile, context, paths, detection);
    return first_install(profile, context, paths, detection);
}

Result<ToolAdapterStatus> repair_adapter(Profile profile, const AdapterContext& context) {
    const std::filesystem::path home = TRY(resolve_home(context));
    // One detection serves the check and the status the repair returns.
    const CliDetection detection = detect_cli(profile, home, context);
    if (!detection.supported)
        return fail("This CLI version is outside Kestrelon's verified optimized-binding "
                    "capability table. Native mode remains available.");
    ConfigFiles& files = *context.files;
    Manifest old_manifest = TRY(load_tool_manifest(profile, home, context));
    if (!config_path(profile, home))
        return fail("Terminal does not have an adapter to repair");
    ToolPaths paths = paths_for(profile, home, context);

    auto existing = TRY(files.read_optional_file(paths.config, read_label::kCurrentToolConfig));
    if (!existing)
        return recreate_config(profile, context, paths, old_manifest, detection);
    std::string current = std::move(*existing);
    std::string earlier = TRY(earlier_content(files, old_manifest));
    std::string cleaned = TRY(strip_installed_bindings(profile, earlier, current));
    BindingPlan plan = TRY(plan_bindings(profile, cleaned));
    if (!plan.conflicts.empty())
        return fail("Binding conflicts prevent repair: " + joined(plan.conflicts, "; "));

    const std::uint64_t milliseconds = TRY(context.clock->milliseconds_since_epoch());
    const auto snapshot = backup_path(paths.config, BackupKind::SafetySnapshot, milliseconds);
    const auto baseline = backup_path(paths.config, BackupKind::RestoreBaseline, milliseconds);
    TRY(files.write_file_atomically(snapshot, current));
    TRY(files.write_file_atomically(baseline, cleaned));

    if (!TRY(config_unchanged(files, paths.config, true, current)))
        return fail("The tool config changed while Kestrelon was preparing the repair. Repair "
                    "was cancelled; the safety snapshot remains at " +
                    snapshot.string() + ".");

    TRY(write_and_replan(context, profile, paths.config, plan.content));

    Manifest manifest{.version = 1,
                      .profile = std::string(to_string(profile)),
                      .config_path = paths.config.string(),
                      .backup_path = baseline.string(),
                      .original_existed = old_manifest.original_existed || !cleaned.empty(),
                      .installed_hash = content_hash(plan.content)};
    const std::string serialized = TRY(with_context(
        serialize_manifest(manifest), "Could not serialize repaired adapter manifest"));
    if (auto written = files.write_file_atomically(paths.manifest, serialized); !written) {
        const Status rolled_back = files.write_file_atomically(paths.config, current);
        const std::string outcome =
            rolled_back ? "The tool config was rolled back" : rollback_failure(rolled_back.error());
        return fail(written.error() + ". " + outcome + "; the safety snapshot remains at " +
                    snapshot.string() + ".");
    }
    return tool_adapter_status(profile, home, context, detection);
}

Result<ToolAdapterStatus> restore_adapter(Profile profile, const AdapterContext& context) {
    const std::filesystem::path home = TRY(resolve_home(context));
    ConfigFiles& files = *context.files;
    Manifest manifest = TRY(load_tool_manifest(profile, home, context));
    if (!config_path(profile, home))
        return fail("Terminal does not have an adapter to restore");
    ToolPaths paths = paths_for(profile, home, context);

    auto existing = TRY(files.read_optional_file(paths.config, read_label::kCurrentToolConfig));
    if (!existing)
        return forget_missing_config(profile, context, paths, manifest);
    std::string current = std::move(*existing);
    if (content_hash(current) != manifest.installed_hash) {
        // The user edited the file after the adapter wrote it: take out only
        // the adapter's bindings and keep their edits.
        std::string earlier = TRY(earlier_content(files, manifest));
        std::string cleaned = TRY(strip_installed_bindings(profile, earlier, current));
        TRY(files.write_file_atomically(paths.config, cleaned));
    } else if (manifest.original_existed) {
        std::string earlier = TRY(earlier_content(files, manifest));
        TRY(files.write_file_atomically(paths.config, earlier));
    } else if (files.entry_exists(paths.config)) {
        TRY(with_context(files.remove_file(paths.config),
                         "Could not remove Kestrelon-created config"));
    }

    TRY(with_context(files.remove_file(paths.manifest), "Could not remove adapter manifest"));
    return tool_adapter_status(profile, home, context);
}

} // namespace kestrelon
