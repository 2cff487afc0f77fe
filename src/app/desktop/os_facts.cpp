#include "app/desktop/os_facts.h"

#include <glib.h>
#include <sys/utsname.h>

#include <string>

namespace kestrelon {
namespace {

std::string kernel_release() {
    utsname name{};
    if (uname(&name) != 0)
        return "";
    return name.release;
}

// The user's first language as a BCP 47 tag ("en_GB.UTF-8" -> "en-GB"), or
// null when only the C locale is set.
Json user_locale() {
    const gchar* const* names = g_get_language_names();
    if (!names || !names[0] || std::string(names[0]) == "C" || std::string(names[0]) == "POSIX")
        return nullptr;
    std::string tag = names[0];
    tag = tag.substr(0, tag.find_first_of(".@"));
    for (char& c : tag) {
        if (c == '_')
            c = '-';
    }
    return tag;
}

} // namespace

Json os_facts() {
    return Json{
        {"platform", "linux"},         {"os_type", "linux"},      {"family", "unix"},
        {"version", kernel_release()}, {"locale", user_locale()}, {"exe_extension", ""},
    };
}

} // namespace kestrelon
