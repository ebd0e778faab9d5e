/*
 * Turns a Qt key press into a key code, modifier flags and a typed character. virtualKeyOf first
 * asks keyCodeOf for the code and stops with nothing when that is zero; then it copies the
 * modifiers and lets charOf decide on the character. charOf needs the translated code, because a
 * few keys yield a character whatever text Qt reports.
 */
#include "host/KeyTranslation.h"

#include <QKeyEvent>

namespace host {

namespace Key = platform::ui::Key;

namespace {

// Returns 0 for a press the model is not to see.
int keyCodeOf(const QKeyEvent& event)
{
    const int qtKey = event.key();
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return '0' + (qtKey - Qt::Key_0);
    // Letters give the capital's code whether or not Shift is held: Key_C becomes 'A' + 2 = 67.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    // F1 to F12 run on from 112, so F5 becomes 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return Key::Backspace;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; it shares Tab's code here, and virtualKeyOf sets
    // the shift flag for it.
    case Qt::Key_Backtab:
        return Key::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::Enter;
    case Qt::Key_Escape:
        return Key::Escape;
    case Qt::Key_Space:
        return Key::Space;
    case Qt::Key_PageUp:
        return Key::PageUp;
    case Qt::Key_PageDown:
        return Key::PageDown;
    case Qt::Key_End:
        return Key::End;
    case Qt::Key_Home:
        return Key::Home;
    case Qt::Key_Left:
        return Key::Left;
    case Qt::Key_Up:
        return Key::Up;
    case Qt::Key_Right:
        return Key::Right;
    case Qt::Key_Down:
        return Key::Down;
    case Qt::Key_Delete:
        return Key::Delete;
    // On the keypad, comma and period both mean the decimal key, whichever of them the keyboard
    // layout produces.
    case Qt::Key_Comma:
        return keypad ? Key::KeypadDecimal : Key::Comma;
    case Qt::Key_Period:
        return keypad ? Key::KeypadDecimal : Key::FullStop;
    // Qt names the symbol typed, not the key, so a shifted symbol is folded into the code of its
    // unshifted partner.
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return Key::Minus;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return Key::Plus;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return Key::Slash;
    case Qt::Key_Less:
        return Key::Comma;
    case Qt::Key_Greater:
        return Key::FullStop;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return 0;
    // Keys not listed above are told apart by their text: one that types something is passed on,
    // one that types nothing is dropped.
    default:
        break;
    }
    // a character with no key of its own ("ç", "ã")
    return event.text().isEmpty() ? 0 : Key::Packet;
}

QChar charOf(const QKeyEvent& event, int key)
{
    // These three carry their own code as the character, and are tested before the modifiers, so
    // Ctrl or Alt does not take it away.
    if (key == Key::Backspace || key == Key::Enter || key == Key::Escape)
        return QChar(key);
    const QString text = event.text();
    // Control characters, such as the one Tab types, and texts longer than one unit give a null
    // character.
    if (text.size() != 1 || !text.at(0).isPrint())
        return {};
    // With Ctrl or Alt held the press counts as a command, so the key code is kept but no
    // character is.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return {};
    return text.at(0);
}

} // namespace

std::optional<VirtualKey> virtualKeyOf(const QKeyEvent& event)
{
    const int key = keyCodeOf(event);
    if (key == 0)
        return std::nullopt;
    VirtualKey result;
    result.key = key;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    result.shift.shift = modifiers.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
    result.shift.ctrl = modifiers.testFlag(Qt::ControlModifier);
    result.shift.alt = modifiers.testFlag(Qt::AltModifier);
    result.ch = charOf(event, key);
    return result;
}

} // namespace host
