#pragma once

#include "Edit.h"
#include "EditMask.h"

namespace platform::ui {

/// An edit whose input follows an EditMask; without a mask it behaves as a plain edit.
/// Leaving it with a required position empty shows an error and keeps the focus.
class MaskEdit : public Edit {
public:
    const EditMask& mask() const { return mask_; }
    void setEditMask(const QString& mask);
    /// What the input shows, blanks and literals included.
    QString displayText() const;
    void setText(const QString& text) override;

    void commitInput() override;

protected:
    std::optional<QString> typed(const QString& current, QChar ch) const override;

private:
    EditMask mask_;
};

} // namespace platform::ui
