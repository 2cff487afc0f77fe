#include "platform/secret/gemini_key_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace kestrelon {
namespace {

// A keyring that waits on a password prompt nobody answers must not leave
// the page's promise hanging for ever.
constexpr guint kCredentialStoreTimeoutSeconds = 20;

const SecretSchema* gemini_key_schema() {
    static const SecretSchema schema = [] {
        SecretSchema built{};
        built.name = "dev.kestrelon.app.ApiKey";
        built.flags = SECRET_SCHEMA_NONE;
        built.attributes[0] = {"provider", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return built;
    }();
    return &schema;
}

constexpr const char* kProvider = "gemini";

std::string credential_error(const GError* error) {
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return "the credential store did not answer in time";
    if (error && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                  g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)))
        return "no Secret Service is running (install and start a keyring such as GNOME Keyring)";
    return error && error->message ? error->message : "unknown error";
}

// One pending call: its callback and the timer that cancels it.
template <typename Callback> struct Pending {
    Callback done;
    GCancellable* cancellable = g_cancellable_new();
    guint timeout_id = 0;

    explicit Pending(Callback callback) : done(std::move(callback)) {
        timeout_id = g_timeout_add_seconds(
            kCredentialStoreTimeoutSeconds,
            [](gpointer data) -> gboolean {
                auto* self = static_cast<Pending*>(data);
                self->timeout_id = 0;
                g_cancellable_cancel(self->cancellable);
                return G_SOURCE_REMOVE;
            },
            this);
    }
    ~Pending() {
        if (timeout_id != 0)
            g_source_remove(timeout_id);
        g_object_unref(cancellable);
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
};

using StatusPending = Pending<std::function<void(Status)>>;
using LookupPending = Pending<std::function<void(Result<std::optional<std::string>>)>>;

void on_stored(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusPending> pending(static_cast<StatusPending*>(data));
    GError* error = nullptr;
    if (secret_password_store_finish(result, &error))
        return pending->done({});
    std::string reason = credential_error(error);
    g_clear_error(&error);
    pending->done(fail("Could not store the Gemini API key: " + reason));
}

void on_looked_up(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<LookupPending> pending(static_cast<LookupPending*>(data));
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_finish(result, &error);
    if (error) {
        std::string reason = credential_error(error);
        g_clear_error(&error);
        return pending->done(fail("Could not read the Gemini API key: " + reason));
    }
    if (!secret)
        return pending->done(std::optional<std::string>());
    std::string key(secret);
    secret_password_free(secret);
    pending->done(std::optional<std::string>(std::move(key)));
}

void on_cleared(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<StatusPending> pending(static_cast<StatusPending*>(data));
    GError* error = nullptr;
    secret_password_clear_finish(result, &error);
    if (!error)
        return pending->done({});
    std::string reason = credential_error(error);
    g_clear_error(&error);
    pending->done(fail("Could not delete the Gemini API key: " + reason));
}

} // namespace

void store_gemini_key(const std::string& key, std::function<void(Status)> done) {
    auto* pending = new StatusPending(std::move(done));
    secret_password_store(gemini_key_schema(), SECRET_COLLECTION_DEFAULT,
                          "Kestrelon Gemini API key", key.c_str(), pending->cancellable, on_stored,
                          pending, "provider", kProvider, nullptr);
}

void read_gemini_key(std::function<void(Result<std::optional<std::string>>)> done) {
    auto* pending = new LookupPending(std::move(done));
    secret_password_lookup(gemini_key_schema(), pending->cancellable, on_looked_up, pending,
                           "provider", kProvider, nullptr);
}

void delete_gemini_key(std::function<void(Status)> done) {
    auto* pending = new StatusPending(std::move(done));
    secret_password_clear(gemini_key_schema(), pending->cancellable, on_cleared, pending,
                          "provider", kProvider, nullptr);
}

} // namespace kestrelon
