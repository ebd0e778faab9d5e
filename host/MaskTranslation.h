#pragma once

#include "platform/ui/EditMask.h"

#include <QString>

namespace host {

/// Between the screen model's edit masks and Qt's input masks. The model's `9` is an optional
/// digit and `0` a required one, Qt's the other way round; its letters differ as well.
class MaskTranslation {
public:
    explicit MaskTranslation(const platform::ui::EditMask& mask);

    /// The QLineEdit input mask ("0000; " for "9999;0; "); empty without a mask.
    QString qtInputMask() const;
    /// What the line edit shows for a model text: every position, blanks and literals.
    QString widgetText(const QString& modelText) const;
    /// The model's text for what the line edit shows (QLineEdit::displayText()).
    QString modelText(const QString& widgetDisplay) const;
    /// Where the line edit's cursor goes after a model text: behind its last filled position.
    int cursorAfter(const QString& modelText) const;

private:
    struct Item {
        QChar literal; ///< null for an input position
        QChar kind;
    };
    const platform::ui::EditMask& mask_;
    QList<Item> items_;
};

} // namespace host
