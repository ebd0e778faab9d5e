#pragma once

namespace platform::ui {

/// Background colours by role: optional input, required input, read-only or unused input.
enum class Color { Window, InfoBk, BtnFace };

} // namespace platform::ui
