#include "app/cli/cli_verbs.h"

#include "core/engine/timeline_simulation.h"
#include "core/json.h"
#include "core/json_text.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace kestrelon::cli {
namespace {

Result<Json> read_timeline_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail("Could not read timeline " + path);
    std::ostringstream text;
    text << file.rdbuf();
    Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded())
        return fail("The timeline " + path + " is not valid JSON");
    return json;
}

void print_line(const Json& json) {
    const std::string line = json_text(json);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

// kestrelon-cli simulate TIMELINE.json
int run_simulate(Arguments arguments) {
    if (arguments.size() != 1)
        return usage_error("Usage: kestrelon-cli simulate TIMELINE.json");
    const Result<Json> json = read_timeline_file(std::string(arguments.front()));
    if (!json)
        return usage_error(json.error());
    const Result<Timeline> timeline = parse_timeline(*json);
    if (!timeline)
        return usage_error("Invalid timeline: " + timeline.error());
    run_timeline(*timeline, print_line);
    std::fflush(stdout);
    return 0;
}

} // namespace kestrelon::cli
