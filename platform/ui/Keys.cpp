/*
 * Translates between key codes and the characters they type, for one fixed keyboard layout. The
 * two functions undo each other for the characters charForKey can produce, though the key may
 * differ: KeypadDecimal gives '.', which comes back as FullStop.
 */
#include "Keys.h"

namespace platform::ui {

QChar charForKey(int key, ShiftState shift)
{
    // Ctrl and Alt combinations type nothing, so the result is a null QChar.
    if (shift.ctrl || shift.alt)
        return {};
    // Shift is ignored for digits: Shift with 1 still gives '1'.
    if (key >= '0' && key <= '9')
        return QChar(key);
    if (key >= 'A' && key <= 'Z')
        return shift.shift ? QChar(key) : QChar(key).toLower();
    switch (key) {
    case Key::Backspace:
        return QChar(Key::Backspace);
    case Key::Enter:
        return QChar(Key::Enter);
    case Key::Escape:
        return QChar(Key::Escape);
    case Key::Space:
        return QLatin1Char(' ');
    case Key::Comma:
        return QLatin1Char(shift.shift ? '<' : ',');
    case Key::FullStop:
        return QLatin1Char(shift.shift ? '>' : '.');
    case Key::KeypadDecimal:
        return QLatin1Char('.');
    case Key::Minus:
        return QLatin1Char(shift.shift ? '_' : '-');
    case Key::Plus:
        return QLatin1Char(shift.shift ? '+' : '=');
    case Key::Slash:
        return QLatin1Char(shift.shift ? '?' : '/');
    default:
        return {};
    }
}

int keyForChar(QChar ch, ShiftState& shift)
{
    // Clears whatever the caller passed in; only the shift flag is ever set below.
    shift = {};
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    if (c >= 'A' && c <= 'Z') {
        shift.shift = true;
        return c;
    }
    switch (c) {
    case Key::Backspace:
        return Key::Backspace;
    case Key::Enter:
        return Key::Enter;
    case Key::Escape:
        return Key::Escape;
    case ' ':
        return Key::Space;
    case ',':
        return Key::Comma;
    case '.':
        return Key::FullStop;
    case '-':
        return Key::Minus;
    case '=':
        return Key::Plus;
    case '/':
        return Key::Slash;
    case '<':
        shift.shift = true;
        return Key::Comma;
    case '>':
        shift.shift = true;
        return Key::FullStop;
    case '_':
        shift.shift = true;
        return Key::Minus;
    case '+':
        shift.shift = true;
        return Key::Plus;
    case '?':
        shift.shift = true;
        return Key::Slash;
    default:
        // Characters without a key here, such as '!' or an accented letter, share this code.
        return Key::Packet;
    }
}

} // namespace platform::ui
