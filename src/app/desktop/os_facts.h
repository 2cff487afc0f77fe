#pragma once

// The operating-system facts the page reads without a backend call:
// {platform, os_type, family, version, locale, exe_extension}.
//
//     os_facts() // {"platform":"linux","os_type":"linux","family":"unix",...}

#include "core/json.h"

namespace kestrelon {

Json os_facts();

} // namespace kestrelon
