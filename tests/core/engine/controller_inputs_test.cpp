#include "core/engine/controller_inputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/json.h"
#include "core/json_text.h"

namespace kestrelon {
namespace {

// The dashboard reads the table through this fixture.
const std::string kFixture =
    std::string(KESTRELON_SOURCE_DIR) + "/ui/src/dashboard/controller-inputs.json";

template <typename Rows> Json fixture_rows(const Rows& rows) {
    Json list = Json::array();
    for (const auto& row : rows)
        list.push_back(Json{{"name", row.wire_name},
                            {"label", row.anchor.label},
                            {"x", row.anchor.x},
                            {"y", row.anchor.y}});
    return list;
}

Json fixture_from_table() {
    return Json{{"buttons", fixture_rows(controller_buttons())},
                {"axes", fixture_rows(controller_axes())}};
}

TEST(ControllerInputs, TheDashboardFixtureIsTheTable) {
    const Json expected = fixture_from_table();
    // KESTRELON_WRITE_FIXTURES=1 rewrites the fixture (then run prettier on it).
    if (const char* write = std::getenv("KESTRELON_WRITE_FIXTURES"); write && *write == '1')
        std::ofstream(kFixture) << json_text(expected, 2) << "\n";
    std::ifstream file(kFixture);
    ASSERT_TRUE(file) << kFixture;
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(Json::parse(text.str()), expected)
        << "the fixture is stale; rerun with KESTRELON_WRITE_FIXTURES=1";
}

// A label's leader line ends at one point, whichever of its inputs is lit.
TEST(ControllerInputs, EveryLabelHasOneAnchor) {
    std::map<std::string_view, std::pair<double, double>> anchors;
    auto check = [&](std::string_view name, const LabelAnchor& anchor) {
        auto [found, added] = anchors.try_emplace(anchor.label, anchor.x, anchor.y);
        EXPECT_EQ(found->second, std::make_pair(anchor.x, anchor.y))
            << name << " points the " << anchor.label << " label elsewhere";
    };
    for (const auto& row : controller_buttons())
        check(row.wire_name, row.anchor);
    for (const auto& row : controller_axes())
        check(row.wire_name, row.anchor);
    EXPECT_EQ(anchors.size(), 13u); // the dashboard's labels
}

TEST(ControllerInputs, NamesAndLibrarySlotsAreDistinct) {
    std::set<std::string_view> names;
    std::set<GamepadButton> buttons;
    std::set<GamepadAxis> axes;
    for (const auto& row : controller_buttons()) {
        EXPECT_TRUE(names.insert(row.wire_name).second) << row.wire_name;
        EXPECT_TRUE(buttons.insert(row.library_slot).second) << row.wire_name;
    }
    for (const auto& row : controller_axes()) {
        EXPECT_TRUE(names.insert(row.wire_name).second) << row.wire_name;
        EXPECT_TRUE(axes.insert(row.library_slot).second) << row.wire_name;
    }
    EXPECT_FALSE(buttons.contains(GamepadButton::Unknown));
}

} // namespace
} // namespace kestrelon
