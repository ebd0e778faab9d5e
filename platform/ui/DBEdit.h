#pragma once

#include "DataSourceBinding.h"
#include "MaskEdit.h"
#include "platform/data/DataSource.h"

#include <QVariant>

namespace platform::data {
class Field;
}

namespace platform::ui {

/// An edit bound to one field of the current record of a data source.
///
/// Shows the field's display text and its edit mask; the first character typed opens the
/// record for editing; leaving the input (or posting the record) writes a changed text with
/// Field::setText, and a bad value keeps the focus and shows the field's error.
/// The data source must outlive the control, except for data sources that are members of the
/// form itself, which may go first while the form is destroyed.
class DBEdit : public MaskEdit, public platform::data::DataLink {
public:
    platform::data::DataSource* dataSource() const { return binding_.source(); }
    void setDataSource(platform::data::DataSource* source);
    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& fieldName);
    /// The bound field, or nullptr while the record set is closed or has no such field.
    platform::data::Field* field() const;
    /// Writes a changed text into the field now (what leaving the input does).
    void updateField();
    /// Drops the typed text and shows the field's value again.
    void reset();

    void commitInput() override;

    // DataLink
    void dataChanged() override;
    void fieldChanged(int field) override;
    void stateChanged() override;
    void updateRecord() override;
    bool focusField(const QString& fieldName) override;

    int effectiveMaxLength() const override;

protected:
    void beforeUserChange() override;
    /// The text the field gives the input.
    virtual QString fieldText(const platform::data::Field& field) const;
    /// Writes the input's text into the field.
    virtual void writeField(platform::data::Field& field, const QString& text);

private:
    void load();

    DataSourceBinding binding_{*this, *this};
    QString dataField_;
};

} // namespace platform::ui
