#include "host/KeyRouter.h"

#include "platform/ui/Control.h"
#include "platform/ui/DBGrid.h"

#include <QLineEdit>

namespace host {

using namespace platform::ui;

namespace {

// Keys a line edit carries out itself once the model let them through: caret moves,
// deleting forwards, and the clipboard and undo with Ctrl.
bool isLineEditingKey(int key, ShiftState shift)
{
    if (shift.ctrl)
        return key != Key::Tab && key != Key::Enter && key != Key::PageUp && key != Key::PageDown;
    return key == Key::Left || key == Key::Right || key == Key::Home || key == Key::End ||
           key == Key::Delete;
}

bool deliverToLine(const KeyOutcome& outcome, const VirtualKey& pressed, QLineEdit& line,
                   bool samePress)
{
    if (outcome.ch.isNull())
        return !(samePress && pressed.ch.isNull() && isLineEditingKey(pressed.key, pressed.shift));
    if (samePress && outcome.ch == pressed.ch)
        return false;
    if (outcome.ch.isPrint())
        line.insert(QString(outcome.ch));
    else if (outcome.ch.unicode() == Key::Backspace)
        line.backspace();
    return true;
}

} // namespace

bool KeyRouter::deliver(const KeyOutcome& outcome, const VirtualKey& pressed, QWidget* widget,
                        const QObject* watched)
{
    if (!outcome.reachesWidget() || !widget)
        return true;
    const bool samePress = outcome.key == pressed.key && widget == watched;
    if (outcome.widgetInserts) {
        auto* line = qobject_cast<QLineEdit*>(widget);
        return !line || deliverToLine(outcome, pressed, *line, samePress);
    }
    // the grid's keys are all the model's: its cell editor is the model's too
    if (dynamic_cast<DBGrid*>(outcome.receiver))
        return true;
    // lists and buttons do the rest themselves
    const bool characterPassed = pressed.ch.isNull() || !outcome.ch.isNull();
    return !(samePress && characterPassed && pressed.key != Key::Tab && pressed.key != Key::Enter);
}

} // namespace host
