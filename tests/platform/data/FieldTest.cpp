/*
 * Pins down how record set fields turn values into text and back, which values they refuse and how
 * they explain a refusal. Tables of cases drive the number formatting, parsing and limit tests,
 * each case on a newly built set that is put into insert or edit first, because fields refuse
 * writes in browse. errorOf turns a thrown platform::Error into its message, and the tests then
 * check that the old value survived. The rest covers typed reads, the old value kept until the
 * change log is merged, and the order in which linked controls are offered the focus.
 */
#include "RecordSets.h"
#include "platform/data/Abort.h"
#include "platform/data/DataSource.h"

#include <gtest/gtest.h>

using namespace platform::data;
using namespace testsets;

namespace {

/// Item and header record sets open on one empty row being inserted.
struct Editing {
    RecordSet items{QStringLiteral("cdsItemRetAcab")};
    Header header;
    Editing()
    {
        items.addField(text("NRSEQUITEM", 4));
        // The last argument is the maximum, and the range starts at 0. The header's field of the
        // same name allows a larger value, so a limit case must say which set it uses.
        items.addField(number("QTTOTLANCTO", "Qtde", "#,##0.000", 999999999.999));
        items.addField(text("CDFILIAL", 4));
        items.createDataSet();
        items.append();
        // The header already has rows, so its current row is edited instead of a new one being
        // appended; either state allows writes.
        header.set.edit();
    }
};

// Gives an empty string when the action throws nothing, which callers read as success. Exceptions
// that are not a platform::Error pass through and fail the test.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::Error& error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST(FieldDisplay, FloatsShowWithBrazilianSeparatorsThroughTheFormat)
{
    struct Case {
        const char* format;
        QVariant value;
        const char* shown;
    };
    // Formats use a comma for grouping and a dot for decimals, while the shown text swaps them:
    // 1234.5 becomes 1.234,500. A value that rounds to zero loses its sign, so -0.0001 shows
    // 0,000. Without a format there is no grouping, and null shows as empty text, not as zero.
    const Case cases[] = {
        {"#,##0.000", 1234.5, "1.234,500"},
        {"#,##0.000", 0.0, "0,000"},
        {"#,##0.000", -0.0001, "0,000"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -3.5, "-3,50"},
        {"0.00", 1234.5, "1234,50"},
        {"", 1234.5, "1234,5"},
        {"#,##0.000", QVariant(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.value.toString().toStdString());
        RecordSet set;
        // No maximum is passed, and -3.5 is accepted here, unlike in the limited quantity fields
        // below. The reference is used again after createDataSet and append, so the field must
        // stay in place through both.
        Field& field = set.addField(number("QT", "", c.format));
        set.createDataSet();
        set.append();
        field.setValue(c.value);
        EXPECT_EQ(field.displayText(), QString::fromUtf8(c.shown));
        set.post();
        // After the post the same text must come from the stored row, read by position instead of
        // through the field.
        EXPECT_EQ(set.displayTextAt(0, 0), QString::fromUtf8(c.shown));
    }
}

TEST(FieldDisplay, DatesShowDayMonthYear)
{
    Header h;
    EXPECT_EQ(h["DTMOVIESTQ"].displayText(), "01/05/2024");
    h.set.edit();
    h["DTMOVIESTQ"].setDateTime(QDateTime(QDate(2024, 12, 31), QTime(8, 30)));
    // A value with a time of day adds it to the text, seconds included.
    EXPECT_EQ(h["DTMOVIESTQ"].asString(), "31/12/2024 08:30:00");
}

TEST(FieldText, UserTextIsReadTheBrazilianWay)
{
    struct Case {
        const char* field;
        const char* typed;
        QVariant stored;
    };
    // Dots group thousands and the comma marks decimals, so "1.234,5" is 1234.5. Spaces around a
    // number are dropped. Empty text stores null, not zero, and so does a date mask with no digits
    // typed. Text fields keep leading zeros, as in "0002".
    const Case cases[] = {
        {"QTTOTLANCTO", "1.234,5", 1234.5},
        {"QTTOTLANCTO", "12,5", 12.5},
        {"QTTOTLANCTO", " 7 ", 7.0},
        {"QTTOTLANCTO", "", QVariant()},
        {"DTMOVIESTQ", "25/12/2024", day(2024, 12, 25)},
        {"DTMOVIESTQ", "  /  /    ", QVariant()},
        {"CDFILIAL", "0002", "0002"},
        {"CDFILIAL", "", QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.typed + "'");
        Header h;
        h.set.edit();
        h[c.field].setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(h[c.field].value(), c.stored);
        EXPECT_EQ(h[c.field].isNull(), c.stored.isNull());
    }
}

TEST(FieldText, BadTextIsRefusedNamingTheFieldAndKeepsTheValue)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    };
    // In "1,234.5" the dot follows the decimal comma, so it cannot group thousands. "1E3" and
    // "inf" are forms that common number parsers accept, so they need an explicit refusal.
    // 31/02/2024 has the right shape but no such day exists, while 2024-05-01 is a real day in the
    // wrong shape.
    const Case cases[] = {
        {"QTTOTLANCTO", "abc", "\"abc\" não é um número válido para o campo \"Quantidade\"."},
        {"QTTOTLANCTO", "1,234.5",
         "\"1,234.5\" não é um número válido para o campo \"Quantidade\"."},
        // pasted: no key filter saw them
        {"QTTOTLANCTO", "1E3", "\"1E3\" não é um número válido para o campo \"Quantidade\"."},
        {"QTTOTLANCTO", "inf", "\"inf\" não é um número válido para o campo \"Quantidade\"."},
        {"DTMOVIESTQ", "31/02/2024",
         "\"31/02/2024\" não é uma data válida para o campo \"Data Retirada\"."},
        {"DTMOVIESTQ", "2024-05-01",
         "\"2024-05-01\" não é uma data válida para o campo \"Data Retirada\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.typed + "'");
        Header h;
        h.set.edit();
        // The loaded row has a value in both fields, so a refusal that cleared the field would be
        // noticed.
        const QVariant before = h[c.field].value();
        EXPECT_EQ(errorOf([&] { h[c.field].setText(QString::fromUtf8(c.typed)); }),
                  QString::fromUtf8(c.message));
        EXPECT_EQ(h[c.field].value(), before);
    }
}

TEST(FieldLimits, MaximaAndSizesRefuseWithoutWriting)
{
    struct Case {
        const char* name;
        bool item;
        const char* field;
        QVariant value;
        bool accepted;
    };
    // The bounds themselves are allowed: 0 and 999999999.999 pass for an item, and -0.001 fails.
    // 9999999999.999 is too large for an item but fits the header, which refuses 10000000000.
    // Sizes count characters, so "00001" fails in a field of four although its number is small.
    // The string "-5" is refused just like a negative number.
    const Case cases[] = {
        {"item quantity at its maximum", true, "QTTOTLANCTO", 999999999.999, true},
        {"item quantity one digit longer", true, "QTTOTLANCTO", 9999999999.999, false},
        {"header quantity one digit longer", false, "QTTOTLANCTO", 9999999999.999, true},
        {"header quantity above its maximum", false, "QTTOTLANCTO", 10000000000.0, false},
        {"item quantity zero", true, "QTTOTLANCTO", 0.0, true},
        {"negative item quantity", true, "QTTOTLANCTO", -0.001, false},
        {"negative header quantity", false, "QTTOTLANCTO", -1.0, false},
        {"negative header unit value", false, "VRUNILANCTO", -0.01, false},
        {"typed negative quantity", false, "QTTOTLANCTO", "-5", false},
        {"sequence of four", true, "NRSEQUITEM", "0001", true},
        {"sequence of five", true, "NRSEQUITEM", "00001", false},
        {"type of two", false, "CDTIPORETI", "01", true},
        {"type of three", false, "CDTIPORETI", "001", false},
        {"branch of four", false, "CDFILIAL", "0002", true},
        {"branch of five", false, "CDFILIAL", "00002", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editing e;
        RecordSet& set = c.item ? e.items : e.header.set;
        Field& field = set.fieldByName(QString::fromUtf8(c.field));
        const QVariant before = field.value();
        const QString error = errorOf([&] { field.setValue(c.value); });
        if (c.accepted) {
            EXPECT_EQ(error, QString());
            EXPECT_EQ(field.value().toString(), c.value.toString());
        } else {
            // Any message will do here; the exact wording is checked in the next test.
            EXPECT_NE(error, QString());
            EXPECT_EQ(field.value(), before);
        }
    }
}

TEST(FieldLimits, RefusalsExplainTheRangeAndTheSize)
{
    Editing e;
    // The maximum is written with the field's separators, the value and the lower bound plainly.
    // The message uses the label "Qtde"; NRSEQUITEM was added without a label, so its own name
    // appears instead.
    EXPECT_EQ(
        errorOf([&] { e.items.fieldByName("QTTOTLANCTO").setFloat(-2); }),
        "O valor -2 está fora da faixa permitida para o campo \"Qtde\": de 0 a 999.999.999,999.");
    EXPECT_EQ(errorOf([&] { e.items.fieldByName("NRSEQUITEM").setString("12345"); }),
              "O campo \"NRSEQUITEM\" aceita no máximo 4 caracteres.");
}

TEST(FieldWrites, OutsideInsertOrEditAreRefused)
{
    Header h;
    EXPECT_EQ(errorOf([&] { h["QTTOTLANCTO"].setFloat(1); }),
              "O campo \"Quantidade\" só pode ser alterado em inclusão ou alteração.");
    // Clearing counts as a write too. Neither attempt may start an edit by itself, hence the check
    // for Browse at the end.
    EXPECT_EQ(errorOf([&] { h["CDFILIAL"].clear(); }),
              "O campo \"CDFILIAL\" só pode ser alterado em inclusão ou alteração.");
    EXPECT_DOUBLE_EQ(h["QTTOTLANCTO"].asFloat(), 2.5);
    EXPECT_EQ(h.set.state(), RecordState::Browse);
}

TEST(FieldReads, TypedReadsOfEachKind)
{
    Header h;
    h.set.moveTo(1);
    EXPECT_EQ(h["NRCTRLMOVEST"].asString(), "0000000002");
    EXPECT_EQ(h["NRCTRLMOVEST"].asInteger(), 2);
    EXPECT_EQ(h["VRUNILANCTO"].asString(), "3,25");
    EXPECT_EQ(h["QTTOTLANCTO"].asInteger(), 1);
    EXPECT_EQ(h["DTMOVIESTQ"].asDateTime(), day(2024, 5, 2));
    h.set.last();
    EXPECT_TRUE(h["VRUNILANCTO"].isNull());
    // Null reads as 0 or as empty text, so only isNull tells it from a real zero.
    EXPECT_EQ(h["VRUNILANCTO"].asFloat(), 0.0);
    EXPECT_EQ(h["VRUNILANCTO"].asString(), "");
}

TEST(FieldEditing, OldValueIsTheLoadedValueUntilMerged)
{
    Header h;
    // This one reference is kept through edits, posts and the append, and follows whichever row is
    // current.
    Field& quantity = h["QTTOTLANCTO"];
    h.set.edit();
    quantity.setFloat(4);
    EXPECT_EQ(quantity.oldValue(), 2.5);
    EXPECT_EQ(quantity.newValue(), 4.0);
    h.set.post();
    h.set.edit();
    quantity.setFloat(5);
    EXPECT_EQ(quantity.oldValue(), 2.5) << "the value it had when loaded";
    h.set.post();
    // Posting alone does not move the old value: after 2.5, 4 and 5 it is still 2.5. Merging makes
    // the posted 5 the new baseline.
    h.set.mergeChangeLog();
    EXPECT_EQ(quantity.oldValue(), 5.0);

    h.set.append();
    // An appended row was never loaded, so it has no old value at all, which is an invalid variant
    // rather than null or zero.
    EXPECT_FALSE(quantity.oldValue().isValid());
}

TEST(FieldFocus, AsksTheBoundControlsUntilOneTakesIt)
{
    struct Control : DataLink {
        QString shows;
        QStringList* asked;
        // Returning true claims the focus and ends the search; each call is logged as the
        // control's own field, a colon and the requested field.
        bool focusField(const QString& name) override
        {
            asked->append(shows + ":" + name);
            return name == shows;
        }
    };
    Header h;
    QStringList asked;
    Control date, quantity, later;
    date.shows = "DTMOVIESTQ";
    quantity.shows = "QTTOTLANCTO";
    later.shows = "QTTOTLANCTO";
    date.asked = quantity.asked = later.asked = &asked;
    // Declared after the controls, the source is destroyed before the links it was given.
    DataSource source("dtsPadrao", &h.set);
    source.addLink(&date);
    source.addLink(&quantity);
    source.addLink(&later);
    h["QTTOTLANCTO"].focusControl();
    // Links are asked in the order they were added: date declines, quantity accepts, and later is
    // not asked although it shows the same field.
    EXPECT_EQ(asked, QStringList({"DTMOVIESTQ:QTTOTLANCTO", "QTTOTLANCTO:QTTOTLANCTO"}));
}
