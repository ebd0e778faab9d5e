#pragma once

#include "platform/ui/Backend.h"

#include <memory>

class QWidget;

namespace host {

class BusyWindow;
class Renderer;

/// Everything that needs a person, with Qt: message boxes with Portuguese buttons, lookup
/// and search lists, the multiple selection, popup menus, the busy notice, the wait cursor,
/// and modal forms as dialogs (through the renderer).
class QtBackend : public platform::ui::Backend {
public:
    QtBackend();
    ~QtBackend() override;
    /// The renderer runs the modal forms; set once both exist.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }

    void showError(const QString& text) override;
    void showInfo(const QString& text) override;
    int ask(const QString& text, platform::ui::Buttons buttons) override;
    int runModal(platform::ui::Form& form) override;
    std::optional<int> pickList(const QString& title, platform::data::RecordSet& rows,
                                const QStringList& fieldNames) override;
    std::optional<QList<int>> multiSelect(const QString& title, const QStringList& rows,
                                          const QList<int>& checked) override;
    std::optional<int> search(const QString& title, platform::data::RecordSet& rows,
                              const QStringList& fieldNames) override;
    platform::ui::MenuItem* popup(platform::ui::PopupMenu& menu, const QPoint& formPoint) override;
    void showBusy(const QString& text) override;
    void hideBusy() override;
    void setCursor(platform::ui::Cursor cursor) override;

    /// While it lives, the busy notice (always on top) is out of the way of a dialog of the
    /// host's own, such as the login asked again in the middle of a call.
    class BusyAside {
    public:
        explicit BusyAside(QtBackend& backend);
        ~BusyAside();
        BusyAside(const BusyAside&) = delete;
        BusyAside& operator=(const BusyAside&) = delete;

    private:
        QtBackend& backend_;
        bool hidden_ = false;
    };

private:
    QWidget* parentWindow() const;
    QPoint screenPoint(const platform::ui::Form* form, const QPoint& formPoint) const;

    Renderer* renderer_ = nullptr;
    std::unique_ptr<BusyWindow> busy_;
    int busyDepth_ = 0;
    bool waitCursor_ = false;
};

} // namespace host
