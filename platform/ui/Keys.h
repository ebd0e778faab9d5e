#pragma once

#include <QChar>

namespace platform::ui {

/// Virtual-key codes, as the screens' key handlers compare them.
namespace Key {
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Delete = 46;
constexpr int KeypadDecimal = 110;
constexpr int Plus = 187; ///< "=" / "+" key
constexpr int Comma = 188;
constexpr int Minus = 189;
constexpr int FullStop = 190;
constexpr int Slash = 191;
constexpr int Packet = 231; ///< a character that has no key of its own ("ç", "ã", ...)
// Digits and letters use their upper-case character codes: '0'..'9', 'A'..'Z'.
} // namespace Key

/// Modifier keys held while a key is pressed.
struct ShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;

    static ShiftState withShift() { return {true, false, false}; }
    static ShiftState withCtrl() { return {false, true, false}; }
    bool operator==(const ShiftState&) const = default;
};

/// The character a key produces, or a null QChar when it produces none.
QChar charForKey(int key, ShiftState shift);
/// The key that types a character, and whether Shift is needed for it.
int keyForChar(QChar ch, ShiftState& shift);

} // namespace platform::ui
