/*
 * Checks how a record set condenses a series of posted edits, inserts and deletes into a change
 * packet. Small helpers locate a row by its number and perform one complete operation, and two
 * others build the full rows expected as old or new values. The tests then compare the packet with
 * the net effect against the loaded data, and check that merging makes the current values the base
 * for later changes.
 */
#include "RecordSets.h"

#include <gtest/gtest.h>

using namespace platform::data;
using namespace testsets;

namespace {

void set(RecordSet& s, const char* field, const QVariant& value)
{
    s.fieldByName(QString::fromUtf8(field)).setValue(value);
}

void modify(RecordSet& s, const char* number, const char* field, const QVariant& value)
{
    // A failed ASSERT returns only from this helper, not from the calling test, but it does keep
    // the edit from hitting the wrong row.
    ASSERT_TRUE(s.locate("NRCTRLMOVEST", QString::fromUtf8(number)));
    s.edit();
    set(s, field, value);
    s.post();
}

void removeRow(RecordSet& s, const char* number)
{
    ASSERT_TRUE(s.locate("NRCTRLMOVEST", QString::fromUtf8(number)));
    s.remove();
}

void insertRow(RecordSet& s, const char* number, double quantity)
{
    s.append();
    set(s, "CDFILIAL", "0001");
    set(s, "NRCTRLMOVEST", QString::fromUtf8(number));
    set(s, "QTTOTLANCTO", quantity);
    s.post();
}

QVariantMap loadedRow(int row)
{
    // Built from a fresh packet, so the expected values are unaffected by what the test did to its
    // own record set.
    const DataPacket packet = headerPacket();
    QVariantMap values;
    for (int i = 0; i < packet.fields.size(); ++i)
        values.insert(packet.fields[i].name, packet.rows[row][i]);
    return values;
}

QVariantMap insertedRow(const char* number, double quantity)
{
    // Columns that insertRow does not set are expected as nulls, not left out.
    return {{"CDFILIAL", "0001"}, {"NRCTRLMOVEST", QString::fromUtf8(number)},
            {"DTMOVIESTQ", {}},   {"QTTOTLANCTO", quantity},
            {"VRUNILANCTO", {}},  {"CDTIPORETI", {}}};
}

} // namespace

TEST(ChangeLog, FoldsMixedEditsOfTheSameRowsIntoOneChangeEach)
{
    Header h;
    // Nine operations leave four changes, in the order in which their rows were first touched. The
    // last edit of row 1 therefore joins the first change, and the insert and delete of M cancel
    // each other out.
    modify(h.set, "0000000001", "QTTOTLANCTO", 4.0);
    insertRow(h.set, "N", 1);
    modify(h.set, "N", "QTTOTLANCTO", 2.0);
    modify(h.set, "0000000002", "VRUNILANCTO", 5.0);
    removeRow(h.set, "0000000002");
    insertRow(h.set, "M", 1);
    removeRow(h.set, "M");
    removeRow(h.set, "0000000003");
    modify(h.set, "0000000001", "CDTIPORETI", "09");

    const ChangePacket delta = h.set.changePacket();
    EXPECT_EQ(h.set.changeCount(), 4);
    ASSERT_EQ(delta.changes.size(), 4);
    EXPECT_EQ(delta.fields, h.set.data().fields);

    EXPECT_EQ(delta.changes[0].op, Change::Op::Modify);
    EXPECT_EQ(delta.changes[0].oldValues, loadedRow(0));
    // A modification carries the whole loaded row as old values but only the altered columns as
    // new ones.
    EXPECT_EQ(delta.changes[0].newValues,
              QVariantMap({{"QTTOTLANCTO", 4.0}, {"CDTIPORETI", "09"}}));

    EXPECT_EQ(delta.changes[1].op, Change::Op::Insert);
    EXPECT_EQ(delta.changes[1].newValues, insertedRow("N", 2));
    EXPECT_TRUE(delta.changes[1].oldValues.isEmpty());

    EXPECT_EQ(delta.changes[2].op, Change::Op::Delete);
    EXPECT_EQ(delta.changes[2].oldValues, loadedRow(1)) << "the original, not the modified values";

    EXPECT_EQ(delta.changes[3].op, Change::Op::Delete);
    EXPECT_EQ(delta.changes[3].oldValues, loadedRow(2));
}

TEST(ChangeLog, AnEditThatChangesNothingLeavesNoChange)
{
    Header h;
    // Row 1 is loaded with 2.5, so this post writes an equal value.
    modify(h.set, "0000000001", "QTTOTLANCTO", 2.5);
    EXPECT_EQ(h.set.changeCount(), 0);
    modify(h.set, "0000000001", "QTTOTLANCTO", 3.0);
    modify(h.set, "0000000001", "QTTOTLANCTO", 2.5);
    EXPECT_EQ(h.set.changeCount(), 0) << "edited back to what was loaded";
    EXPECT_TRUE(h.set.changePacket().changes.isEmpty());
}

TEST(ChangeLog, MergeMakesTheCurrentValuesTheNewBase)
{
    Header h;
    modify(h.set, "0000000001", "QTTOTLANCTO", 3.0);
    insertRow(h.set, "N", 1);
    h.set.mergeChangeLog();
    EXPECT_EQ(h.set.changeCount(), 0);
    // Merging keeps the inserted row: three loaded plus one.
    EXPECT_EQ(h.set.recordCount(), 4);

    modify(h.set, "N", "QTTOTLANCTO", 6.0);
    const ChangePacket delta = h.set.changePacket();
    ASSERT_EQ(delta.changes.size(), 1);
    EXPECT_EQ(delta.changes[0].op, Change::Op::Modify) << "no longer an insert";
    EXPECT_EQ(delta.changes[0].oldValues.value("QTTOTLANCTO"), 1.0);
}
