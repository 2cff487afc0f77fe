#include "app/desktop/app_control.h"

#include "core/control/control_request.h"
#include "core/control/pad_request.h"

#include <glib.h>
#include <unistd.h>

namespace kestrelon {
namespace {

// Queues `work` on the GTK main loop, beside the page's bridge calls. An
// idle source, not g_main_context_invoke: that runs the work on the calling
// thread whenever it can take the main context (before the main loop runs,
// or between its iterations), and GTK must only be touched on its thread.
void run_on_main_thread(std::function<void()> work) {
    auto* task = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void serve_pad_request(const AppControlServices& services, const ControlRequest& request,
                       const ControlReply& reply) {
    if (!services.pad_mailbox)
        return reply(control_error_answer(services.pad_refusal, ControlErrorKind::Request));
    auto pad_request = parse_pad_request(request.command, request.arguments);
    if (!pad_request)
        return reply(control_error_answer(pad_request.error(), ControlErrorKind::Request));
    services.pad_mailbox->post(std::move(*pad_request), [reply](Result<Json> answer) {
        reply(control_answer(answer, ControlErrorKind::Request));
    });
}

void serve_on_main_thread(const std::shared_ptr<AppControlServices>& services,
                          ControlRequest request, ControlReply reply) {
    run_on_main_thread([services, request = std::move(request), reply] {
        if (request.command == kShowWindowCommand) {
            services->show_window();
            return reply(control_value_answer(true));
        }
        reply(control_answer(services->dispatch(request.command, request.arguments)));
    });
}

} // namespace

Result<std::unique_ptr<ControlServer>> serve_app_control(UniqueFd listening,
                                                         AppControlServices services) {
    auto shared = std::make_shared<AppControlServices>(std::move(services));
    return ControlServer::start(
        std::move(listening),
        [shared](ControlRequest request, ControlReply reply) {
            if (is_pad_command(request.command))
                return serve_pad_request(*shared, request, reply);
            serve_on_main_thread(shared, std::move(request), std::move(reply));
        },
        ControlServerOptions{.allowed_user_id = ::getuid()});
}

} // namespace kestrelon
