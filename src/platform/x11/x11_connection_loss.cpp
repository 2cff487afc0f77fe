#include "platform/x11/x11_connection_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace kestrelon {
namespace {

int on_connection_lost(Display*) {
    // Only async-signal-safe calls: any thread may get here, mid-request.
    (void)!::write(STDERR_FILENO, kX11ConnectionLostText.data(), kX11ConnectionLostText.size());
    (void)!::write(STDERR_FILENO, "\n", 1);
    ::_exit(1);
}

} // namespace

void exit_cleanly_when_x11_connection_is_lost() {
    XSetIOErrorHandler(on_connection_lost);
}

} // namespace kestrelon
