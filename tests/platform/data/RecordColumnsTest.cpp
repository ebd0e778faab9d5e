/*
 * Checks column-wise record storage by loading rows, applying one edit and reading the rows back.
 * Values go in and come out as rows of variants, but each must come back in the type its field
 * declares, with null kept apart from empty text. Each record also carries an id that has to
 * follow it when inserts and erases shift its index.
 */
#include "platform/data/RecordColumns.h"

#include <gtest/gtest.h>

using namespace platform::data;

namespace {

FieldDef field(const char* name, FieldType type)
{
    FieldDef def;
    def.name = QString::fromLatin1(name);
    def.type = type;
    return def;
}

const QList<FieldDef> defs{field("CODE", FieldType::String), field("QTY", FieldType::Float),
                           field("DAY", FieldType::DateTime), field("DONE", FieldType::Boolean)};

QList<QVariantList> rowsOf(const RecordColumns& columns)
{
    QList<QVariantList> rows;
    for (int row = 0; row < columns.size(); ++row)
        rows.append(columns.row(row));
    return rows;
}

const QDateTime morning(QDate(2026, 3, 2), QTime(8, 30));

} // namespace

TEST(RecordColumns, KeepsEveryValueAsItsFieldTypeHoldsItThroughEdits)
{
    struct Case {
        const char* name;
        std::function<void(RecordColumns&)> act;
        QList<QVariantList> expected;
    };
    const QVariantList a{"0001", 1.5, morning, true};
    const QVariantList b{"0001", QVariant(), QVariant(), false}; // repeats the text above
    const QVariantList c{"", 0.0, QVariant(), QVariant()};       // empty text is not null
    // None of these has its field's own type except the text. The stored row shows the conversion:
    // 3 becomes 3.0, the date becomes its start of day and 1 becomes true.
    const QVariantList typedOther{QStringLiteral("0002"), 3, QDate(2026, 3, 2), 1};
    const QVariantList typedOtherAsStored{"0002", 3.0, QDate(2026, 3, 2).startOfDay(), true};
    const Case cases[] = {
        {"loaded in order", [](RecordColumns&) {}, {a, b, c}},
        {"a value of another type becomes the field's",
         [&](RecordColumns& s) { s.append(typedOther, 9); },
         {a, b, c, typedOtherAsStored}},
        {"inserted in the middle", [&](RecordColumns& s) { s.insert(1, c, 9); }, {a, c, b, c}},
        {"the first removed", [](RecordColumns& s) { s.erase(0); }, {b, c}},
        {"a text changed to null and back",
         [&](RecordColumns& s) {
             // Rows 0 and 1 hold the same text, so clearing it in row 0 must leave row 1
             // untouched.
             s.setValue(0, 0, QVariant());
             s.setValue(2, 0, "9");
         },
         {{QVariant(), 1.5, morning, true}, b, {"9", 0.0, QVariant(), QVariant()}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RecordColumns columns(defs);
        columns.append(a, 1);
        columns.append(b, 2);
        columns.append(c, 3);
        test.act(columns);
        EXPECT_EQ(rowsOf(columns), test.expected);
        const QVariant text = columns.value(0, 0);
        // The last case leaves this cell null, and then there is no text type to check.
        if (!text.isNull()) {
            EXPECT_EQ(text.typeId(), QMetaType::QString);
        }
    }
}

TEST(RecordColumns, EachRecordKeepsItsIdentityWhereverItMoves)
{
    RecordColumns columns(defs);
    // The rows are identical, so only the ids tell them apart. They run 10, 20, then 10, 15, 20
    // after the insert, and 15, 20 after the erase.
    const QVariantList row{"x", 1.0, QVariant(), true};
    columns.append(row, 10);
    columns.append(row, 20);
    columns.insert(1, row, 15);
    columns.erase(0);
    EXPECT_EQ(columns.id(0), 15u);
    EXPECT_EQ(columns.id(1), 20u);
    EXPECT_EQ(columns.size(), 2);
}
