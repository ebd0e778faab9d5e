/*
 * Checks how a query text with named parameters becomes a text with positional marks, plus a list
 * of values in the order of those marks, and how a list of codes is split. Only texts and values
 * are compared, so no database is needed.
 */
#include "reports/QueryBinding.h"

#include <gtest/gtest.h>

namespace {

using reports::bindQuery;
using reports::listCodes;

// The same name stands in two roles: inside COALESCE it is bound whole, inside IN it is spread
// over its codes. The list '01','03' therefore gives three marks and three values.
const QString typeFilter =
    QStringLiteral("WHERE (COALESCE(:P_CDTIPORETI, '') = '' OR R.CDTIPORETI IN (:P_CDTIPORETI))");
const QSet<QString> typeIsList = {QStringLiteral("P_CDTIPORETI")};

TEST(QueryBinding, AListBecomesOneBoundMarkPerCode)
{
    struct Case {
        const char* name;
        QString list;
        QString text;
        QVariantList values;
    };
    const Case cases[] = {
        {"TwoCodes",
         "'01','03'",
         "WHERE (COALESCE(?, '') = '' OR R.CDTIPORETI IN (?, ?))",
         {"'01','03'", "01", "03"}},
        {"OneCode", "'02'", "WHERE (COALESCE(?, '') = '' OR R.CDTIPORETI IN (?))", {"'02'", "02"}},
        {"BareCodes",
         "01,03",
         "WHERE (COALESCE(?, '') = '' OR R.CDTIPORETI IN (?, ?))",
         {"01,03", "01", "03"}},
        {"EmptyMeansEveryType",
         "",
         "WHERE (COALESCE(?, '') = '' OR R.CDTIPORETI IN (?))",
         {"", ""}},
        {"ACodeThatTriesToEndTheText",
         "'01'') OR (''1'' = ''1'",
         "WHERE (COALESCE(?, '') = '' OR R.CDTIPORETI IN (?))",
         {"'01'') OR (''1'' = ''1'", "01') OR ('1' = '1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bound = bindQuery(typeFilter, {{"P_CDTIPORETI", c.list}}, typeIsList);
        EXPECT_EQ(bound.text, c.text);
        EXPECT_EQ(bound.values, c.values);
    }
}

TEST(QueryBinding, EveryOtherNameIsOneBoundMarkAndQuotedTextIsLeftAlone)
{
    // Names are matched without regard to case, a cast such as B::text is not taken for a
    // parameter, and a name without a value still gets its mark, bound to a null QVariant.
    const auto bound = bindQuery(
        "SELECT ':P_X' FROM T WHERE A = :P_CDALMOX OR (COALESCE(:p_cdalmox, '') = '') AND B::text "
        "= :P_MISSING",
        {{"P_CDALMOX", "01"}}, {});
    EXPECT_EQ(bound.text,
              "SELECT ':P_X' FROM T WHERE A = ? OR (COALESCE(?, '') = '') AND B::text = ?");
    EXPECT_EQ(bound.values, (QVariantList{"01", "01", QVariant()}));
}

TEST(QueryBinding, ListsTheNamesOfAText)
{
    // A name used twice is listed once, in order of first appearance.
    EXPECT_EQ(reports::queryParameterNames(typeFilter + " AND F = :P_CDFILIAL AND ':P_NOT'"),
              (QStringList{"P_CDTIPORETI", "P_CDFILIAL"}));
}

TEST(QueryBinding, ReadsTheListSelectionsForms)
{
    // Quotes are optional, blanks around a bare code are dropped, a doubled quote stands for one,
    // and an unclosed quote throws.
    EXPECT_EQ(listCodes("'01','03'"), (QStringList{"01", "03"}));
    EXPECT_EQ(listCodes("01, 03"), (QStringList{"01", "03"}));
    EXPECT_EQ(listCodes("'O''Brien'"), QStringList{"O'Brien"});
    EXPECT_EQ(listCodes(""), QStringList{});
    EXPECT_ANY_THROW(listCodes("'01"));
}

} // namespace
