#pragma once

#include <QMainWindow>
#include <functional>

class QLabel;
class QMdiArea;

namespace host {

/// The suite's main window: the modules' child windows in a multiple-document area, a menu
/// with the stock-control modules, and the session in the status bar.
class MainWindow : public QMainWindow {
public:
    /// `openModule` runs when the user picks the module in the menu.
    explicit MainWindow(std::function<void()> openModule);

    QMdiArea* mdiArea() const { return mdiArea_; }
    /// Shows operator, branch, processing date and server of the session.
    void showSession(const QString& serverText);

private:
    QMdiArea* mdiArea_;
    QLabel* operator_;
    QLabel* branch_;
    QLabel* date_;
    QLabel* server_;
};

} // namespace host
