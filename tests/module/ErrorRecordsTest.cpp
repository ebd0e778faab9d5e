/*
 * Checks the functions that interpret a server answer's error records, using bare record sets
 * without any screen. answerBlocks and concernsWithdrawal judge the answer as a whole, while
 * namesItem tells whether one of its records means a given item. Tables of named cases supply the
 * rows, load turns them into a packet, and the expected results stand beside them.
 */
#include "Cli_Est59000/ErrorRecords.h"

#include "platform/data/Abort.h"

#include <gtest/gtest.h>

namespace {

using platform::data::DataPacket;
using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::RecordSet;

FieldDef text(const char* name)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = FieldType::String;
    def.size = 80;
    return def;
}

const QVariant null;

// An answer's error packet loaded as the screen loads it: code, object, second designation.
void load(RecordSet& errors, const QList<QVariantList>& rows)
{
    DataPacket packet;
    packet.fields = {text("CDERRO"), text("CDOBJETO"), text("CDOBJETO2")};
    packet.rows = rows;
    errors.setData(packet);
}

// The two results are separate: an answer can block without concerning the withdrawal as a whole.
struct CodeCase {
    const char* name;
    QList<QVariantList> rows;
    bool blocks;
    bool withdrawalLevel;
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ErrorCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(ErrorCodeTest, TellsWhetherTheAnswerBlocksAndWhetherItConcernsTheWithdrawal)
{
    const CodeCase& c = GetParam();
    RecordSet errors(QStringLiteral("cdsErros"));
    load(errors, c.rows);
    EXPECT_EQ(answerBlocks(errors), c.blocks);
    EXPECT_EQ(concernsWithdrawal(errors), c.withdrawalLevel);
}

// Unknown and null codes count as no error. EST59000_3 and EST59000_4 block, but do not make the
// answer one about the withdrawal. The last case has its LIB00200_4 in third place, so looking at
// the first record, or at the first known code, is not enough.
INSTANTIATE_TEST_SUITE_P(
    Answers, ErrorCodeTest,
    testing::Values(
        CodeCase{"NoRecords", {}, false, false},
        CodeCase{"OnlyACodeOutsideTheTable", {{"XYZ", "0001", null}}, false, false},
        CodeCase{"NullCode", {{null, "0001", null}}, false, false},
        CodeCase{"IrregularStockInLowerCase", {{"lib00200_3", "0001", null}}, true, true},
        CodeCase{"InventoryPending", {{"LIB00200_4", "0001", null}}, true, true},
        CodeCase{"ComponentWithoutStock", {{"EST59000_2", "01.001.0001", null}}, true, false},
        CodeCase{"ComponentNotOfTheTypeInLowerCase", {{"est59000_5", "x", null}}, true, false},
        CodeCase{"OnlyFinishedProductCodes",
                 {{"EST59000_3", "0001", null}, {"EST59000_4", "0001", null}},
                 true,
                 false},
        CodeCase{"WithdrawalCodeAfterOthers",
                 {{"XYZ", "0001", null}, {"EST59000_1", "a", null}, {"LIB00200_4", "0001", null}},
                 true,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorCodeTest, AnAnswerWithoutTheCodeFieldIsFaultyNotFreeOfErrors)
{
    RecordSet errors(QStringLiteral("cdsErros"));
    DataPacket packet;
    packet.fields = {text("CDOBJETO")};
    errors.setData(packet);
    // The set has no rows at this point, so the missing column must be noticed even when there is
    // nothing to read; otherwise a faulty answer would pass for one without errors.
    EXPECT_THROW(answerBlocks(errors), platform::Error);
    packet.rows = {{"0001"}};
    errors.setData(packet);
    EXPECT_THROW(answerBlocks(errors), platform::Error);
    EXPECT_THROW(concernsWithdrawal(errors), platform::Error);
}

// The fields code and itemName describe the item asked about, rows the errors it is compared with.
struct ItemCase {
    const char* name;
    QList<QVariantList> rows;
    const char* code;
    const char* itemName;
    bool flagged;
};

void PrintTo(const ItemCase& c, std::ostream* os)
{
    *os << c.name;
}

// Puts the expected result into the function's name, so each row of the table below says at its
// start what it expects.
ItemCase flagged(const char* name, QList<QVariantList> rows, const char* code, const char* itemName)
{
    return {name, std::move(rows), code, itemName, true};
}

ItemCase notFlagged(const char* name, QList<QVariantList> rows, const char* code,
                    const char* itemName)
{
    return {name, std::move(rows), code, itemName, false};
}

class ItemFlagTest : public testing::TestWithParam<ItemCase> {};

// Whatever record is current when the flag is asked for, the answer is the same and the
// current record stays where it was.
TEST_P(ItemFlagTest, FlagsTheItemsTheErrorsName)
{
    const ItemCase& c = GetParam();
    RecordSet errors(QStringLiteral("cdsErros"));
    load(errors, c.rows);
    answerBlocks(errors);
    // The lower bound of 1 sends an empty set through the loop once, to check that it names no
    // item and that its record number stays -1.
    for (int current = 0; current < std::max(1, errors.recordCount()); ++current) {
        SCOPED_TRACE(current);
        if (!errors.isEmpty())
            errors.moveTo(current);
        EXPECT_EQ(namesItem(errors, c.code, c.itemName), c.flagged);
        // Record numbers count from 0, so after moveTo(1) the number must still be 1 once
        // namesItem has searched the other records.
        EXPECT_EQ(errors.recNo(), errors.isEmpty() ? -1 : current);
    }
}

// A record of a different item, placed before or after the matching one to show that the search
// neither stops at it nor is misled by it.
const QVariantList otherItemsLongDesignation = {"EST59000_1", "01.001.0009",
                                                "01.001.0009  Parafuso sextavado de aço"};

INSTANTIATE_TEST_SUITE_P(
    Items, ItemFlagTest,
    testing::Values(
        notFlagged("NoRecords", {}, "01.001.0001", "Etiqueta"),
        flagged("CodeInAnotherLetterCase", {{"EST59000_2", "ab.001", null}}, "AB.001", "Etiqueta"),
        flagged("CodeAndNameCutShort",
                {otherItemsLongDesignation, {"EST59000_1", "0001", "01.001.0001  Etiq"}},
                "01.001.0001", "Etiqueta"),
        flagged("CodeAndNameCutShortInAnotherLetterCase",
                {{"EST59000_1", "0001", "01.001.0001  ETIQUETA"}, otherItemsLongDesignation},
                "01.001.0001", "Etiqueta adesiva"),
        flagged("WholeCodeAndNameAsObject", {{"EST59000_1", "01.001.0001  Etiqueta", null}},
                "01.001.0001", "Etiqueta"),
        notFlagged("AnotherItemsRecord", {otherItemsLongDesignation}, "01.001.0001", "Etiqueta"),
        notFlagged("EmptyDesignationNamesNothing",
                   {{"EST59000_1", "0001", ""}, {"EST59000_2", "0002", null}}, "01.001.0001",
                   "Etiqueta"),
        notFlagged("DesignationLongerThanTheItemsText",
                   {{"EST59000_1", "0001", "01.001.0001  Etiqueta adesiva"}}, "01.001.0001",
                   "Etiqueta"),
        notFlagged("NullObjectNamesNoBlankCode", {{"EST59000_1", null, null}}, "", "")),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
