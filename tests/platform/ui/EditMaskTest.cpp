/*
 * Checks input masks at three levels: the bare mask, the date text built on one, and real controls
 * on a shown form. At the first level typed keys go into a list of entries, from which the mask
 * derives the stored text and the padded display. The date tests feed finished text to a parser
 * and to a checker that throws. The control tests type through the application, where leaving an
 * input with bad content is refused and the focus stays put. The tables hold the cases, so a new
 * rule usually needs just a new row.
 */
#include "platform/ui/EditMask.h"

#include "UiFixture.h"
#include "platform/data/Abort.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DateText.h"
#include "platform/ui/Form.h"
#include "platform/ui/MaskEdit.h"

using namespace platform::ui;

namespace {

struct Typing {
    const char* name;
    QString mask;
    QString typed;
    QString text;    // what the input holds
    QString display; // what the user sees
};

// Feeds the keys one at a time, as a user would, with '\b' standing for the backspace key. What
// type() returns is not looked at: a refused character shows by leaving the entries as they were,
// so "1a2" under a digit mask ends as "12".
QString typeInto(const EditMask& mask, const QString& keys)
{
    QList<QChar> entries = mask.emptyEntries();
    for (QChar ch : keys)
        ch == '\b' ? mask.backspace(entries) : mask.type(entries, ch);
    return mask.text(entries);
}

class EditMaskTyping : public ::testing::TestWithParam<Typing> {};

TEST_P(EditMaskTyping, GivesTextAndDisplay)
{
    const Typing& t = GetParam();
    const EditMask mask(t.mask);
    const QString text = typeInto(mask, t.typed);
    EXPECT_EQ(text, t.text);
    // The display is built from the text read back into entries, not from the typed entries, so
    // each row also proves that stored text can be loaded again without loss.
    EXPECT_EQ(mask.displayText(mask.entriesFromText(text)), t.display);
}

// In these masks the second part decides whether separators are kept in the text and the third is
// the filler for open positions. With "99.999.9999;1;_" the keys 01001 give the text "01.001" and
// the display "01.001.____": no separator is stored after the last typed digit. With 0 in the
// second part the text is digits alone, yet the display still has the dots.
INSTANTIATE_TEST_SUITE_P(
    Masks, EditMaskTyping,
    ::testing::Values(Typing{"branchOneDigitIsValid", "9999;0; ", "1", "1", "1   "},
                      Typing{"branchFourDigits", "9999;0; ", "0001", "0001", "0001"},
                      Typing{"branchRefusesLetters", "9999;0; ", "1a2", "12", "12  "},
                      Typing{"branchRefusesAFifthDigit", "9999;0; ", "12345", "1234", "1234"},
                      Typing{"typeTwoDigits", "99;0; ", "07", "07", "07"},
                      Typing{"sixDigitCode", "999999;0; ", "123", "123", "123   "},
                      Typing{"backspaceRemovesLastDigit", "9999;0; ", "12\b3", "13", "13  "},
                      Typing{"pictureKeepsSeparators", "99.999.9999;1;_", "01001", "01.001",
                             "01.001.____"},
                      Typing{"pictureTypedSeparatorIsSkipped", "99.999.9999;1;_", "01.001.0001",
                             "01.001.0001", "01.001.0001"},
                      Typing{"pictureWithoutSeparatorsInText", "99.999.9999;0;_", "010010001",
                             "010010001", "01.001.0001"},
                      Typing{"lettersOnly", "LL-99;1;_", "ab-12", "ab-12", "ab-12"},
                      Typing{"lettersRefuseDigits", "LL-99;1;_", "1ab", "ab", "ab-__"},
                      Typing{"alphanumeric", "aaa;0;*", "a1", "a1", "a1*"},
                      Typing{"escapedLiteral", "\\9-99;1;_", "12", "9-12", "9-12"},
                      Typing{"dateMask", DateText::mask, "31042026", "31/04/2026", "31/04/2026"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 0 in the mask demands a digit once anything is typed, while a 9 may stay open. Under "00-9"
// the text "1" fills one of two demanded places and fails, and "12" passes though the last place
// is open.
TEST(EditMaskCompleteness, RequiredPositionsMustBeFilledOnceTyping)
{
    const EditMask mask("00-9;1;_");
    EXPECT_TRUE(mask.isComplete(mask.emptyEntries())) << "nothing typed is no incomplete value";
    EXPECT_FALSE(mask.isComplete(mask.entriesFromText("1")));
    EXPECT_TRUE(mask.isComplete(mask.entriesFromText("12")));
    EXPECT_TRUE(EditMask("9999;0; ").isComplete(EditMask("9999;0; ").entriesFromText("1")));
}

// An invalid QDate is expected both for blank text and for refused text, so the date alone cannot
// tell them apart; the accepted flag does.
struct DateCase {
    const char* name;
    QString text;
    bool accepted;
    QDate date;
};

class DateValidity : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateValidity, ChecksTheText)
{
    const DateCase& c = GetParam();
    // parse() must answer bad text with an invalid date instead of throwing; reporting the problem
    // is left to check().
    EXPECT_EQ(DateText::parse(c.text), c.date);
    if (c.accepted) {
        EXPECT_NO_THROW(DateText::check(c.text));
    } else {
        try {
            DateText::check(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.message(), "Data inválida: " + c.text.trimmed() + ".");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, DateValidity,
    ::testing::Values(DateCase{"ordinaryDay", "15/03/2026", true, QDate(2026, 3, 15)},
                      DateCase{"blankIsTheEmptyDate", "  /  /    ", true, QDate()},
                      DateCase{"emptyText", "", true, QDate()},
                      DateCase{"leapDay", "29/02/2028", true, QDate(2028, 2, 29)},
                      DateCase{"aprilHasNo31st", "31/04/2026", false, QDate()},
                      DateCase{"noLeapDay", "29/02/2026", false, QDate()},
                      DateCase{"monthThirteen", "01/13/2026", false, QDate()},
                      DateCase{"yearHalfTyped", "01/04/20", false, QDate()},
                      DateCase{"dayZero", "00/04/2026", false, QDate()}),
    [](const auto& info) { return std::string(info.param.name); });

class MaskedInputTest : public UiFixture {
protected:
    // The controls are added in the order Tab is expected to walk them, which the date test relies
    // on when it ends on medObrigatorio.
    Form form{app, "frmMascara"};
    MaskEdit* medCdFilial = form.add<MaskEdit>("medCdFilial");
    DateEdit* depData = form.add<DateEdit>("depData");
    MaskEdit* medObrigatorio = form.add<MaskEdit>("medObrigatorio");

    void SetUp() override
    {
        medCdFilial->setEditMask("9999;0; ");
        medObrigatorio->setEditMask("00;0;_");
        app.show(form);
    }
};

TEST_F(MaskedInputTest, TypingFollowsTheMaskAndSettingTextFromCodeToo)
{
    // No control is focused first: showing the form has already put the focus on medCdFilial.
    app.typeText("1x");
    EXPECT_EQ(medCdFilial->text(), "1");
    EXPECT_EQ(medCdFilial->displayText(), "1   ");
    medCdFilial->setText("0001");
    EXPECT_EQ(medCdFilial->text(), "0001");
}

TEST_F(MaskedInputTest, ImpossibleDateKeepsTheFocusWithItsMessage)
{
    app.focus(*depData);
    app.typeText("31042026");
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), depData);
    EXPECT_EQ(backend.lastError(), "Data inválida: 31/04/2026.");

    // The text holds eight digits and two slashes, yet seven backspaces leave just the "3", so a
    // slash costs no key of its own. Typing 1052026 after it then gives 31/05/2026.
    for (int i = 0; i < 7; ++i)
        app.pressKey(Key::Backspace);
    EXPECT_EQ(depData->text(), "3");
    app.typeText("1052026");
    EXPECT_EQ(depData->date(), QDate(2026, 5, 31));
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), medObrigatorio);
}

TEST_F(MaskedInputTest, RequiredPositionLeftEmptyKeepsTheFocus)
{
    app.focus(*medObrigatorio);
    // One digit in a mask that demands two leaves the value incomplete, so Tab must report one
    // error and not move on.
    app.typeText("1");
    app.pressKey(Key::Tab);
    EXPECT_EQ(app.focusedControl(), medObrigatorio);
    EXPECT_EQ(backend.errors().size(), 1);
}

} // namespace
