#include "app/desktop/desktop_app.h"

int main(int argc, char** argv) {
    return kestrelon::run_desktop_app(argc, argv);
}
