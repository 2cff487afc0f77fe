#pragma once

// Owning pointers for GLib objects: g_object_unref, g_free and g_error_free
// run when the owner goes away.

#include <glib-object.h>

#include <memory>
#include <string>

namespace kestrelon {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

inline std::string error_text(const GError* error) {
    return error && error->message ? error->message : "unknown error";
}

} // namespace kestrelon
