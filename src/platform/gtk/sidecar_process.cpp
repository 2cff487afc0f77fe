#include "platform/gtk/sidecar_process.h"

#include "platform/gtk/gobject_ptr.h"

#include <gio/gio.h>

namespace kestrelon {
namespace {

struct Run {
    std::string path;
    std::function<void(Result<SidecarOutput>)> done;
};

void on_communicated(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Run> run(static_cast<Run*>(data));
    auto* process = G_SUBPROCESS(source);
    gchar* out = nullptr;
    gchar* err = nullptr;
    GError* raw_error = nullptr;
    if (!g_subprocess_communicate_utf8_finish(process, result, &out, &err, &raw_error)) {
        GErrorPtr error(raw_error);
        run->done(fail("Failed to run " + run->path + ": " + error_text(error.get())));
        g_object_unref(process);
        return;
    }
    SidecarOutput output;
    output.stdout_text = out ? out : "";
    output.stderr_text = err ? err : "";
    g_free(out);
    g_free(err);
    if (g_subprocess_get_if_exited(process))
        output.code = g_subprocess_get_exit_status(process);
    else if (g_subprocess_get_if_signaled(process))
        output.signal = g_subprocess_get_term_sig(process);
    g_object_unref(process);
    run->done(std::move(output));
}

} // namespace

void run_sidecar(const std::string& path, const std::vector<std::string>& arguments,
                 std::function<void(Result<SidecarOutput>)> done) {
    std::vector<const gchar*> argv{path.c_str()};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GError* raw_error = nullptr;
    GSubprocess* process =
        g_subprocess_newv(argv.data(),
                          static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                        G_SUBPROCESS_FLAGS_STDERR_PIPE),
                          &raw_error);
    if (!process) {
        GErrorPtr error(raw_error);
        return done(fail("Failed to run " + path + ": " + error_text(error.get())));
    }
    g_subprocess_communicate_utf8_async(process, nullptr, nullptr, on_communicated,
                                        new Run{path, std::move(done)});
}

} // namespace kestrelon
