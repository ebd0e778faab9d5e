/*
 * Checks pageWalkTarget against a table of walks: a case gives the container of the tab stops in
 * order, a starting index and a direction, and says where the walk ends. The value-parameterized
 * suite runs one test per row and takes the test's name from the row.
 */
#include "Cli_Est59000/PageWalk.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct WalkCase {
    const char* name;
    QStringList containers; ///< the container of each tab stop, in walking order
    int from;
    bool forward;
    // Index into containers, or nullopt when the walk finds no other container and the focus
    // stays.
    std::optional<int> expected;
};

// googletest calls this to print a failing case by name instead of as raw bytes.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageWalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(PageWalkTest, EndsOnTheFirstStopOfAnotherContainer)
{
    const WalkCase& c = GetParam();
    EXPECT_EQ(pageWalkTarget(c.containers, c.from, c.forward), c.expected);
}

// Going back from 4 ends on 3, the nearest grbDados stop, not on 1 where that group begins.
const QStringList screen = {"panFiltro", "grbDados", "grbDados", "grbDados", "grbItens"};

INSTANTIATE_TEST_SUITE_P(
    Walks, PageWalkTest,
    testing::Values(
        WalkCase{"DownFromFirstHeaderInputReachesTheGrid", screen, 1, true, 4},
        WalkCase{"DownFromLastHeaderInputReachesTheGrid", screen, 3, true, 4},
        WalkCase{"DownFromTheLastContainerGoesRound", screen, 4, true, 0},
        WalkCase{"UpFromTheGridLandsOnTheLastHeaderInput", screen, 4, false, 3},
        WalkCase{"UpFromTheFirstHeaderInputLandsOnTheBranch", screen, 1, false, 0},
        WalkCase{"UpFromTheFirstContainerGoesRound", screen, 0, false, 4},
        WalkCase{"OneContainerOnlyStaysPut",
                 {"grbDados", "grbDados", "grbDados"},
                 1,
                 true,
                 std::nullopt},
        WalkCase{
            "OneContainerOnlyStaysPutGoingBack", {"grbDados", "grbDados"}, 0, false, std::nullopt},
        WalkCase{"SingleStopStaysPut", {"grbDados"}, 0, true, std::nullopt},
        WalkCase{"NoFocusedStopStaysPut", screen, -1, true, std::nullopt}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

} // namespace
