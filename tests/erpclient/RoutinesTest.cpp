/*
 * Checks the small text routines and the TDBPicture mask class with tables of inputs and expected
 * results, without a server or a database. Blank texts, texts that are too long and masks that
 * already carry an edit suffix are among the inputs, because those are the cases where the results
 * are least obvious.
 */
#include "erpclient/Consiste.h"
#include "erpclient/TDBPicture.h"

#include <gtest/gtest.h>

using namespace erpclient;

namespace {

TEST(EmptyString, TellsBlankFromFilledTexts)
{
    const struct {
        QString text;
        bool empty;
    } cases[] = {{"", true},   {" ", true},    {"    ", true},
                 {"0", false}, {" 1 ", false}, {"T", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EmptyString(c.text), c.empty);
    }
}

TEST(Ajusta, PadsCodesWithLeadingZeros)
{
    // The text is trimmed before it is padded, so a 7 between blanks becomes 0007. A text longer
    // than the width is kept whole and not cut, and a blank one stays empty instead of turning
    // into 0000.
    const struct {
        QString text;
        int width;
        QString expected;
    } cases[] = {
        {"1", 4, "0001"},      {"12", 4, "0012"}, {"0001", 4, "0001"}, {" 7 ", 4, "0007"},
        {"12345", 4, "12345"}, {"", 4, ""},       {"   ", 4, ""},      {"3", 2, "03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("'%1' width %2").arg(c.text).arg(c.width).toStdString());
        EXPECT_EQ(Ajusta(c.text, c.width), c.expected);
    }
}

TEST(AllTrimAndReplicate, TrimAndRepeatTexts)
{
    EXPECT_EQ(AllTrim("  01.2  "), "01.2");
    EXPECT_EQ(AllTrim("a  b"), "a  b");
    EXPECT_EQ(AllTrim("   "), "");
    EXPECT_EQ(Replicate("z", 3), "zzz");
    EXPECT_EQ(Replicate("ab", 2), "abab");
    EXPECT_EQ(Replicate("z", 0), "");
    EXPECT_EQ(Replicate("z", -2), "");
}

struct PictureCase {
    const char* name;
    QString mask;
    int levels;
    QList<std::pair<QString, int>> accumulated; // level text -> accumulated length
};

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, CountsLevelsAndAccumulatedLengths)
{
    const PictureCase& c = GetParam();
    const TDBPicture picture(c.mask);
    EXPECT_EQ(picture.GetTtNiveis(), c.levels);
    for (const auto& [level, length] : c.accumulated) {
        SCOPED_TRACE(level.toStdString());
        EXPECT_EQ(picture.TamAcNivel(level), length);
    }
}

// Lengths count the digits and not the separators: 99.999.9999 gives 2, then 2+3=5, then 5+4=9. A
// level past the last one gives the full length, and level 0, an empty text or one that is no
// number gives 0. The suffix of an edit mask adds neither a level nor a length.
INSTANTIATE_TEST_SUITE_P(
    Masks, PictureTest,
    testing::Values(
        PictureCase{"ThreeLevels",
                    "99.999.9999",
                    3,
                    {{"0", 0}, {"1", 2}, {"2", 5}, {"3", 9}, {"4", 9}, {"x", 0}, {"", 0}}},
        PictureCase{"OneLevel", "999999", 1, {{"1", 6}, {"2", 6}}},
        PictureCase{"OtherSeparators", "99-99/999", 3, {{"1", 2}, {"2", 4}, {"3", 7}}},
        PictureCase{"NoMask", "", 0, {{"1", 0}}},
        PictureCase{"FromAnEditMask", "99.999.9999;0; ", 3, {{"3", 9}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Picture, GivesTheEditMaskOfItsInputs)
{
    EXPECT_EQ(TDBPicture("99.999.9999").editMask(), "99.999.9999;0; ");
    EXPECT_EQ(TDBPicture().editMask(), "");
    // A mask that already has the suffix is not given a second one, so the result can be fed back
    // in.
    EXPECT_EQ(TDBPicture("99.999.9999;0; ").editMask(), "99.999.9999;0; ");
}

} // namespace
