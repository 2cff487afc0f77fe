#include "platform/gtk/automation.h"

namespace kestrelon {
namespace {

struct Automation {
    AutomationIdentity identity;
    std::function<WebKitWebView*()> main_view;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Automation*>(data)->main_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* automation = static_cast<Automation*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, automation->identity.name.c_str());
    webkit_application_info_set_version(info, static_cast<guint64>(automation->identity.major),
                                        static_cast<guint64>(automation->identity.minor),
                                        static_cast<guint64>(automation->identity.micro));
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), automation);
}

} // namespace

void allow_automation(WebKitWebContext* context, AutomationIdentity identity,
                      std::function<WebKitWebView*()> main_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    // Lives as long as the context, which lives as long as the process.
    auto* automation = new Automation{std::move(identity), std::move(main_view)};
    g_signal_connect_data(
        context, "automation-started", G_CALLBACK(on_automation_started), automation,
        [](gpointer data, GClosure*) { delete static_cast<Automation*>(data); }, GConnectFlags{});
}

} // namespace kestrelon
