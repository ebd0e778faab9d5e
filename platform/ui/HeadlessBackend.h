#pragma once

#include "Backend.h"

#include <QList>
#include <deque>
#include <functional>

namespace platform::ui {

/// What a headless test saw: one entry per backend call, in order.
struct BackendCall {
    enum class Kind {
        Error,
        Info,
        Question,
        Modal,
        Pick,
        MultiSelect,
        Search,
        Popup,
        BusyShow,
        BusyHide,
        Cursor
    };
    Kind kind;
    QString text;      ///< message, question, title, form name, or popup menu name
    QPoint point = {}; ///< where a popup menu opened, in form coordinates
};

/// Thrown when the code opens a dialog the test's script did not expect. It is no
/// std::exception, so Application does not show and swallow it: the test sees it.
struct UnexpectedDialog {
    QString text;
};

/// A backend for tests: records every call and answers dialogs from a queue of expectations,
/// in order. Errors and information messages are only recorded (unless forbidden).
class HeadlessBackend : public Backend {
public:
    using ModalScript = std::function<int(Form& form)>;

    /// The next dialog is a question whose text contains `textContains`; answer it so.
    HeadlessBackend& expectQuestion(const QString& textContains, int answer);
    /// The next dialog is the modal form of that name; the script acts inside it (through
    /// Application) and gives the modal result.
    HeadlessBackend& expectModal(const QString& formName, ModalScript script);
    /// The next dialog is a lookup list; pick that row (nullopt: cancel).
    HeadlessBackend& expectPick(std::optional<int> row);
    HeadlessBackend& expectMultiSelect(const QList<int>& chosen);
    HeadlessBackend& expectMultiSelectCancelled();
    HeadlessBackend& expectSearch(std::optional<int> row);
    /// The next dialog is a popup menu; choose the item of that name (empty: close it).
    HeadlessBackend& expectPopup(const QString& itemName);
    /// Makes any error message an unexpected dialog.
    void forbidErrors(bool forbid = true) { forbidErrors_ = forbid; }

    const QList<BackendCall>& log() const { return log_; }
    QStringList errors() const;
    QStringList infos() const;
    QString lastError() const;
    void clearLog() { log_.clear(); }
    /// Expectations the code never reached.
    int pendingExpectations() const { return int(script_.size()); }
    bool busyShown() const { return busyDepth_ > 0; }
    Cursor cursor() const { return cursor_; }

    void showError(const QString& text) override;
    void showInfo(const QString& text) override;
    int ask(const QString& text, Buttons buttons) override;
    int runModal(Form& form) override;
    std::optional<int> pickList(const QString& title, platform::data::RecordSet& rows,
                                const QStringList& fieldNames) override;
    std::optional<QList<int>> multiSelect(const QString& title, const QStringList& rows,
                                          const QList<int>& checked) override;
    std::optional<int> search(const QString& title, platform::data::RecordSet& rows,
                              const QStringList& fieldNames) override;
    MenuItem* popup(PopupMenu& menu, const QPoint& formPoint) override;
    void showBusy(const QString& text) override;
    void hideBusy() override;
    void setCursor(Cursor cursor) override;

private:
    struct Expectation {
        BackendCall::Kind kind;
        QString text = {};
        int answer = 0;
        std::optional<int> row = {};
        std::optional<QList<int>> rows = {};
        ModalScript modal = {};
    };
    Expectation take(BackendCall::Kind kind, const QString& text);

    QList<BackendCall> log_;
    std::deque<Expectation> script_;
    bool forbidErrors_ = false;
    int busyDepth_ = 0;
    Cursor cursor_ = Cursor::Normal;
};

} // namespace platform::ui
