#pragma once

#include <QString>

namespace platform::ui {

/// One column of a DBGrid, bound to a field by name.
struct GridColumn {
    QString fieldName;
    QString title; ///< empty: the field's label, or its name
    bool readOnly = false;
    bool visible = true;
    int width = 64; ///< in pixels, for the renderer
};

} // namespace platform::ui
