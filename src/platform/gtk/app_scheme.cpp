#include "platform/gtk/app_scheme.h"

#include "core/bridge/mime_types.h"
#include "core/result.h"
#include "platform/gtk/gobject_ptr.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

struct SchemeAssets {
    std::span<const EmbeddedAsset> assets;
    PagePolicy page_policy;
};

// `policy` is the document's content-security policy, empty for other files.
void finish_with_bytes(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                       GBytes* bytes, const std::string& policy = {}) {
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    if (!policy.empty()) {
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
        webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    }
    std::string type(content_type);
    if (type.starts_with("text/") || type == "application/json")
        type += "; charset=utf-8";
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_text(WebKitURISchemeRequest* request, int status, const std::string& text) {
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    finish_with_bytes(request, status, "text/plain", bytes);
    g_bytes_unref(bytes);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto* scheme = static_cast<const SchemeAssets*>(user_data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const EmbeddedAsset* asset = find_asset(scheme->assets, path ? path : "/");
    if (!asset) {
        if (scheme->assets.empty())
            return finish_with_text(request, 404,
                                    "The user interface was not built into this program "
                                    "(run scripts/build-ui, then rebuild).");
        return finish_with_text(request, 404, std::string("Not found: ") + (path ? path : ""));
    }
    auto bytes = inflate_embedded(*asset);
    if (!bytes)
        return finish_with_text(request, 500, bytes.error());
    auto* owned = new std::vector<std::uint8_t>(std::move(*bytes));
    GBytes* body = g_bytes_new_with_free_func(
        owned->data(), owned->size(),
        [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned);
    std::string_view type = mime_type_for(asset->path);
    std::string policy =
        type == "text/html" && scheme->page_policy ? scheme->page_policy() : std::string();
    finish_with_bytes(request, 200, type, body, policy);
    g_bytes_unref(body);
}

} // namespace

Result<std::vector<std::uint8_t>> inflate_embedded(const EmbeddedAsset& asset) {
    std::vector<std::uint8_t> bytes(asset.size);
    uLongf size = asset.size;
    int status = uncompress(bytes.data(), &size, asset.compressed.data(), asset.compressed.size());
    if (status != Z_OK || size != asset.size)
        return fail("Embedded file " + std::string(asset.path) + " is damaged (zlib status " +
                    std::to_string(status) + ")");
    return bytes;
}

void register_app_scheme(WebKitWebContext* context, std::span<const EmbeddedAsset> assets,
                         PagePolicy page_policy) {
    std::string scheme(kAppScheme);
    auto* data = new SchemeAssets{assets, std::move(page_policy)};
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), serve_asset, data,
        [](gpointer user_data) { delete static_cast<SchemeAssets*>(user_data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace kestrelon
