#pragma once

// Lets WebKitWebDriver drive the app's page. Only called when the
// environment asks for automation: the context then accepts an automation
// session, and the session's request for a browsing context is answered
// with the main window's view (created "controlled by automation").

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace kestrelon {

struct AutomationIdentity {
    std::string name;
    int major = 0, minor = 0, micro = 0;
};

void allow_automation(WebKitWebContext* context, AutomationIdentity identity,
                      std::function<WebKitWebView*()> main_view);

} // namespace kestrelon
