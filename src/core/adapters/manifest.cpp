#include "core/adapters/manifest.h"

#include "core/adapters/tool_list.h"
#include "core/json.h"

#include <limits>

namespace kestrelon {
namespace {

Result<Json> parse_json(std::string_view text) {
    try {
        return Json::parse(text);
    } catch (const Json::exception& error) {
        return fail(error.what());
    }
}

Result<const Json*> member(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end())
        return fail(std::string("missing field `") + key + "`");
    return &*found;
}

std::string wrong_type(const char* key, const char* expected) {
    return std::string("invalid type for `") + key + "`: expected " + expected;
}

Result<std::string> string_member(const Json& object, const char* key) {
    const Json* value = TRY(member(object, key));
    if (!value->is_string())
        return fail(wrong_type(key, "a string"));
    return value->get<std::string>();
}

Result<Manifest> decode(const Json& document) {
    if (!document.is_object())
        return fail("invalid type: expected a manifest object");
    Manifest manifest;
    const Json* version = TRY(member(document, "version"));
    if (!version->is_number_unsigned() ||
        version->get<std::uint64_t>() > std::numeric_limits<std::uint8_t>::max())
        return fail(wrong_type("version", "an unsigned 8-bit number"));
    manifest.version = static_cast<std::uint8_t>(version->get<std::uint64_t>());
    manifest.profile = TRY(string_member(document, "profile"));
    manifest.config_path = TRY(string_member(document, "configPath"));
    if (auto backup = document.find("backupPath"); backup != document.end()) {
        if (backup->is_string())
            manifest.backup_path = backup->get<std::string>();
        else if (!backup->is_null())
            return fail(wrong_type("backupPath", "a string or null"));
    }
    const Json* existed = TRY(member(document, "originalExisted"));
    if (!existed->is_boolean())
        return fail(wrong_type("originalExisted", "a boolean"));
    manifest.original_existed = existed->get<bool>();
    manifest.installed_hash = TRY(string_member(document, "installedHash"));
    return manifest;
}

} // namespace

Result<Manifest> parse_manifest(std::string_view text) {
    auto document = parse_json(text);
    auto decoded = document ? decode(*document) : fail(document.error());
    return with_context(std::move(decoded), "Adapter manifest is invalid");
}

Status validate_manifest(const Manifest& manifest, Profile profile,
                         const std::filesystem::path& home, const AdapterEnvironment& environment) {
    auto config = config_path(profile, home, environment);
    if (!config)
        return fail("Terminal does not have an adapter manifest");
    if (manifest.version != 1 || manifest.profile != to_string(profile) ||
        !same_path_text(manifest.config_path, config->string()))
        return fail("Adapter manifest does not match this tool configuration.");
    return {};
}

Result<Manifest> load_manifest(ConfigFiles& files, Profile profile,
                               const std::filesystem::path& home,
                               const AdapterEnvironment& environment) {
    auto text =
        TRY(files.read_optional_file(manifest_path(profile, home), read_label::kAdapterManifest));
    if (!text)
        return fail("Adapter manifest does not exist.");
    auto manifest = TRY(parse_manifest(*text));
    TRY(validate_manifest(manifest, profile, home, environment));
    return manifest;
}

Result<std::string> serialize_manifest(const Manifest& manifest) {
    Json document = Json::object();
    document["version"] = manifest.version;
    document["profile"] = manifest.profile;
    document["configPath"] = manifest.config_path;
    document["backupPath"] = manifest.backup_path ? Json(*manifest.backup_path) : Json(nullptr);
    document["originalExisted"] = manifest.original_existed;
    document["installedHash"] = manifest.installed_hash;
    try {
        return document.dump(2, ' ', false);
    } catch (const Json::exception& error) {
        return fail(error.what());
    }
}

} // namespace kestrelon
