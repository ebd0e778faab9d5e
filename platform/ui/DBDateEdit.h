#pragma once

#include "DBEdit.h"

#include <QDate>

namespace platform::ui {

/// A date input bound to a date-time field; writes the whole day (no time).
class DBDateEdit : public DBEdit {
public:
    DBDateEdit();
    QDate date() const;
    void setDate(const QDate& date);
    bool isBlank() const;
    /// Abandons with "Data inválida: ..." on a text that is no valid date.
    void checkValidDate() const;

protected:
    QString fieldText(const platform::data::Field& field) const override;
    void writeField(platform::data::Field& field, const QString& text) override;
};

} // namespace platform::ui
