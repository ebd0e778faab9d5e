#pragma once

namespace platform::ui {

/// What changed in a control, for a renderer keeping its widgets in step (Form::addObserver).
enum class ControlChange {
    Text, ///< text or caption
    Enabled,
    Visible,
    ReadOnly,
    Color,
    Hint,
    Bounds,
    Focus,     ///< reported on the control that got the input focus (or on the form for none)
    Items,     ///< list box items
    Selection, ///< list box selection, radio button check state
    Data,      ///< a bound control's record set moved, changed state or changed values
    Column,    ///< grid's current column
    Page,      ///< page control's active page
    Picture,   ///< image picture
    Created,   ///< a child was added to the control
};

} // namespace platform::ui
