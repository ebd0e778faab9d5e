#pragma once

#include <QWidget>

class QLabel;

namespace host {

/// The busy notice: a small frameless window over the active window while the server works.
class BusyWindow : public QWidget {
public:
    BusyWindow();
    /// Shows the text centred on `over` (or the screen) and paints it at once.
    void showText(const QString& text, QWidget* over);

private:
    QLabel* label_;
};

} // namespace host
