#pragma once

#include "MaskEdit.h"

#include <QDate>

namespace platform::ui {

/// A date input (dd/mm/yyyy). Leaving it with an impossible date shows an error and keeps the
/// focus; a blank text is the empty date.
class DateEdit : public MaskEdit {
public:
    DateEdit();
    QDate date() const;              ///< invalid QDate when blank
    void setDate(const QDate& date); ///< an invalid date blanks the input
    bool isBlank() const;
    /// Abandons with "Data inválida: ..." on a text that is no valid date.
    void checkValidDate() const;

    void commitInput() override;
};

} // namespace platform::ui
