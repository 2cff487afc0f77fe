#pragma once

// The page's web context: where the page comes from and which origins are
// trusted (the compiled-in page under the app's scheme, or the dev server),
// the WebKit context with its data folders, the app scheme serving the page
// under the content-security policy the settings give, and the page
// extension through which the page is told of each change of the engine's
// live controller state and reads it without a call. Also the web engine's process defaults and the
// facts the page receives when it loads.

#include "app/backend/backend.h"
#include "core/json.h"
#include "core/log_sink.h"
#include "core/result.h"
#include "platform/posix/signalled_text.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace kestrelon {

struct PageSource {
    std::string page_uri;
    std::vector<std::string> trusted_origins;
};

// Fails when this build has no page compiled in.
Result<PageSource> page_source();

// The compositing renderer, GDK's GL and WebKit's system-wide memory-pressure
// monitor are off unless the user set them; call before the display is opened.
void apply_webkit_defaults();

// The operating system's facts, and whether the web view composites.
Json page_facts();

struct WebContext {
    // Lives as long as the process.
    WebKitWebContext* context = nullptr;
    // The engine's controller-state text shared with the page's web process,
    // signalled at each change; null when it could not be shared (the page
    // then polls the bridge).
    std::shared_ptr<SignalledText> live_text;
};

// `backend` must outlive the context (the scheme reads its settings).
WebContext make_web_context(const PageSource& page, Backend& backend, LogSink& log);

} // namespace kestrelon
