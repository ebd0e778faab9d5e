/*
 * Checks commandStates against a table in which each row pairs a set of screen facts with the
 * commands expected for them. Baseline builders describe a browsed list and a running change, and
 * with() alters single fields of a copy, so a row spells out just its difference from a baseline.
 * Fields that no builder or lambda sets keep the defaults of ScreenFacts and CommandStates, so
 * changing a default can shift the outcome of several rows.
 */
#include "Cli_Est59000/CommandStates.h"

#include <gtest/gtest.h>

namespace {

using platform::data::RecordState;

struct Case {
    const char* name;
    ScreenFacts facts;
    CommandStates expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The list of the branch loaded and browsed, its current withdrawal inside the window, the
// focus on the list.
ScreenFacts browsingAListInsideTheWindow()
{
    ScreenFacts facts;
    facts.state = RecordState::Browse;
    facts.listOpen = true;
    facts.listEmpty = false;
    facts.sourceRowsEmpty = false;
    facts.listBrowsing = true;
    facts.currentDateInWindow = true;
    return facts;
}

// The answer expected for browsingAListInsideTheWindow(); confirmar, cancelar and visualizaErros
// are left at their defaults.
CommandStates browseCommands()
{
    CommandStates c;
    c.incluir = c.procurar = c.verificar = c.filtro = c.navigator = c.branchPanel = true;
    c.browsePage = true;
    c.formPage = true;
    c.alterar = c.excluir = true;
    return c;
}

// Keeps the list loaded and the date inside the window, so rows built on it differ from browsing
// through the state, the items and the shown page.
ScreenFacts changing(RecordState state, bool withItems)
{
    ScreenFacts facts = browsingAListInsideTheWindow();
    facts.state = state;
    facts.listBrowsing = false;
    facts.itemsEmpty = !withItems;
    facts.formPageShown = true;
    return facts;
}

CommandStates changeCommands(bool withItems)
{
    CommandStates c;
    // A change can be cancelled at any time but confirmed only once it has items: changing(Insert,
    // false) expects confirmar false and cancelar true.
    c.confirmar = withItems;
    c.cancelar = true;
    c.visualizaErros = false;
    return c;
}

// Takes the facts by value, so the change touches a copy and the baseline stays reusable; the
// lambda must take its parameter by reference, or its edits are lost.
template <class Change> ScreenFacts with(ScreenFacts facts, Change change)
{
    change(facts);
    return facts;
}

template <class Change> CommandStates with(CommandStates commands, Change change)
{
    change(commands);
    return commands;
}

const Case cases[] = {
    {"NoListYetWithABoundBranch", with(ScreenFacts{}, [](auto& f) { f.branchBound = true; }),
     with(CommandStates{},
          [](auto& c) {
              c.filtro = c.browsePage = true;
              c.formPage = false;
          })},
    {"NoListYetWithTheFocusInTheBranchCode",
     with(ScreenFacts{}, [](auto& f) { f.branchCodeKeepsFocus = true; }),
     with(CommandStates{},
          [](auto& c) {
              c.branchPanel = c.browsePage = true;
              c.formPage = false;
          })},
    {"BrowsingInsideTheWindow", browsingAListInsideTheWindow(), browseCommands()},
    {"BrowsingOutsideTheWindow",
     with(browsingAListInsideTheWindow(), [](auto& f) { f.currentDateInWindow = false; }),
     with(browseCommands(), [](auto& c) { c.alterar = c.excluir = false; })},
    {"BrowsingAnEmptyList",
     with(browsingAListInsideTheWindow(),
          [](auto& f) {
              // An empty list has no current withdrawal, so its date cannot lie in the window
              // either.
              f.listEmpty = f.sourceRowsEmpty = true;
              f.currentDateInWindow = false;
          }),
     with(browseCommands(),
          [](auto& c) {
              c.procurar = c.alterar = c.excluir = false;
              c.formPage = false;
          })},
    {"TheBranchCodeStillFocusedWhileTheListIsBrowsed",
     with(browsingAListInsideTheWindow(), [](auto& f) { f.branchCodeKeepsFocus = true; }),
     with(browseCommands(), [](auto& c) { c.filtro = false; })},
    {"TheItemsBrowsedWhileTheListIsNot",
     with(browsingAListInsideTheWindow(), [](auto& f) { f.listBrowsing = false; }),
     with(browseCommands(), [](auto& c) { c.excluir = false; })},
    {"BrowsingOnTheFormPage",
     with(browsingAListInsideTheWindow(), [](auto& f) { f.formPageShown = true; }),
     with(browseCommands(), [](auto& c) { c.visualizaErros = false; })},
    {"IncludingBeforeItHasItems", changing(RecordState::Insert, false), changeCommands(false)},
    {"IncludingWithItems", changing(RecordState::Insert, true), changeCommands(true)},
    {"AlteringAPostedWithdrawal", changing(RecordState::Edit, true), changeCommands(true)},
};

class CommandStatesTest : public testing::TestWithParam<Case> {};

TEST_P(CommandStatesTest, FactsGiveTheCommands)
{
    const Case& c = GetParam();
    const CommandStates got = commandStates(c.facts);
    // Compared field by field with EXPECT, so one run reports each command that differs. A field
    // added to CommandStates goes unchecked until it gets its own line here.
    EXPECT_EQ(got.confirmar, c.expected.confirmar);
    EXPECT_EQ(got.cancelar, c.expected.cancelar);
    EXPECT_EQ(got.incluir, c.expected.incluir);
    EXPECT_EQ(got.procurar, c.expected.procurar);
    EXPECT_EQ(got.verificar, c.expected.verificar);
    EXPECT_EQ(got.filtro, c.expected.filtro);
    EXPECT_EQ(got.navigator, c.expected.navigator);
    EXPECT_EQ(got.branchPanel, c.expected.branchPanel);
    EXPECT_EQ(got.browsePage, c.expected.browsePage);
    EXPECT_EQ(got.formPage, c.expected.formPage);
    EXPECT_EQ(got.alterar, c.expected.alterar);
    EXPECT_EQ(got.excluir, c.expected.excluir);
    EXPECT_EQ(got.visualizaErros, c.expected.visualizaErros);
}

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rule, CommandStatesTest, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
