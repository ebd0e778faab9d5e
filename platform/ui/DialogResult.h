#pragma once

namespace platform::ui {

/// Results of questions and modal forms. Anything but Yes counts as No.
namespace DialogResult {
constexpr int None = 0;
constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace DialogResult

} // namespace platform::ui
