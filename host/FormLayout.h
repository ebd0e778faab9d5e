#pragma once

#include <functional>

class QWidget;

namespace platform::ui {
class Control;
}

namespace host {

/// Lays out the widgets of a container's children so they survive another font size:
/// rows of a label on the left and its inputs, lookup buttons and name fields to the right
/// (a read-only name beside a code takes the rest of the row, inputs keep the width of what
/// they hold); panels, group boxes, page controls, grids and lists as rows of their own. The
/// model's bounds, when every child has them, give the rows and their order; otherwise the
/// tab order does, a label starting each row.
class FormLayout {
public:
    using WidgetLookup = std::function<QWidget*(const platform::ui::Control&)>;

    static void apply(const platform::ui::Control& container, QWidget& widget,
                      const WidgetLookup& widgetOf);
};

} // namespace host
