#pragma once

#include <QLineEdit>

namespace host {

/// A line edit as wide as the characters its input holds, measured in the current font, so
/// the width follows another font size. With no count known it is as wide as Qt makes it.
class InputLineEdit : public QLineEdit {
public:
    explicit InputLineEdit(QWidget* parent) : QLineEdit(parent) {}

    int characters() const { return characters_; }
    /// The layout asks again when the count changes (a bound field became known).
    void setCharacters(int characters);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int characters_ = 0;
};

} // namespace host
