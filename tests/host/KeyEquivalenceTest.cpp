// Typing through a Qt widget gives the model the same text as the headless key path.
#include "RenderedFixture.h"
#include "platform/ui/HeadlessBackend.h"

#include <QLineEdit>

using namespace platform::ui;

namespace {

struct Typing {
    const char* input; ///< the control's name
    QString keys;      ///< "\b" is Backspace
    QString expected;
};

// The rows mix keys an input takes, keys it refuses and a Backspace. In medCdFilial the letters
// are dropped, so 1a2x leaves 12, Backspace leaves 1 and 3q4 makes 134. In dbeQuant the point
// becomes a comma: 12,5 loses its 5 and ends as 12,7.
std::vector<Typing> typings()
{
    return {
        {"medCdFilial", QStringLiteral("1a2x\b3q4"), QStringLiteral("134")},
        {"edtObs", QStringLiteral("abxq.\bcdefgh"), QStringLiteral("abQcde")},
        {"depData", QStringLiteral("0103\b42024"), QStringLiteral("01/04/2024")},
        {"dbeNome", QStringLiteral("Nome qx\b1"), QStringLiteral("Nome 1")},
        {"dbeQuant", QStringLiteral("12.5\b7"), QStringLiteral("12,7")},
        {"dbdData", QStringLiteral("31122024"), QStringLiteral("31/12/2024")},
    };
}

// The text the sample screen's input holds after the keys, headless.
QString typedHeadless(const Typing& typing)
{
    HeadlessBackend headless;
    Application app(headless);
    auto& form = app.createForm<SampleForm>();
    app.show(form);
    // A blank branch code cannot be left, so without this the focus would not reach the other
    // inputs.
    form.medCdFilial->setText(QStringLiteral("1"));
    auto* edit = form.find<Edit>(QString::fromLatin1(typing.input));
    // The old text must vanish with the first key typed: the expected abQcde has no zz in it.
    if (edit == form.edtObs)
        edit->setText(QStringLiteral("zz"));
    app.focus(*edit);
    for (QChar c : typing.keys) {
        if (c == QLatin1Char('\b'))
            app.pressKey(Key::Backspace);
        else
            app.typeText(QString(c));
    }
    return edit->text();
}

} // namespace

TEST_F(RenderedFixture, SameKeysGiveTheSameTextHeadlessAndThroughTheWidget)
{
    for (const Typing& typing : typings()) {
        SCOPED_TRACE(typing.input);
        const QString headless = typedHeadless(typing);
        EXPECT_EQ(headless, typing.expected);

        form->medCdFilial->setText(QStringLiteral("1"));
        auto* edit = form->find<Edit>(QString::fromLatin1(typing.input));
        if (edit == form->edtObs)
            edit->setText(QStringLiteral("zz"));
        focus(edit);
        auto* line = qobject_cast<QLineEdit*>(widget(edit));
        // The keys below go to whatever has the focus, so the comparison means something only if
        // that is this input.
        ASSERT_EQ(keyboard(), line);
        for (QChar c : typing.keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(keyboard(), Qt::Key_Backspace);
            else
                QTest::keyClick(keyboard(), c.toLatin1());
        }
        EXPECT_EQ(edit->text(), headless);
        // The widget may display more after the typed text, so only the start is compared.
        EXPECT_TRUE(line->displayText().startsWith(headless)) << line->displayText();
    }
}
