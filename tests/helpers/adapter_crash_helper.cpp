// Installs and restores the claude adapter in a loop, forever, on real files:
// the crash test kills this program at random moments and then inspects what
// it left on disk.
//
//     adapter_crash_helper HOME PATH

#include "core/adapters/tool_adapters.h"
#include "platform/posix/system_adapter_context.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: adapter_crash_helper HOME PATH\n", stderr);
        return 2;
    }
    using namespace kestrelon;
    AdapterContext context = make_system_adapter_context();
    context.environment = {
        .home = argv[1], .user_profile = std::nullopt, .path = argv[2], .shell = std::nullopt};
    for (;;) {
        // Failures are expected after a kill (a stale manifest blocks the
        // install until the restore clears it); the loop carries on.
        (void)install_adapter(Profile::Claude, context);
        (void)restore_adapter(Profile::Claude, context);
    }
}
