// kestrelon-clipboard-keeper: serves the user's clipboard content, which
// Kestrelon hands it on standard input after a paste, until another copy
// replaces it (src/platform/wayland/clipboard_keeper.h).

#include "platform/wayland/clipboard_keeper.h"

int main() {
    return kestrelon::clipboard_keeper_main();
}
