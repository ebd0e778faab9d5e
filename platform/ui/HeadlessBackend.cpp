/*
 * Answers the dialogs that running code opens from a script queued beforehand, and logs what was
 * shown. The expect functions append to one queue; ask, runModal, pickList, multiSelect, search
 * and popup go through take, which logs the call, checks it against the front entry and returns
 * that entry or throws. Errors, information messages, busy and cursor calls are logged without
 * using an entry. Expectations must therefore be queued in the order the dialogs open, counting
 * those opened inside a modal form.
 */
#include "HeadlessBackend.h"

#include "Form.h"
#include "MenuItem.h"
#include "PopupMenu.h"

namespace platform::ui {

namespace {
// Wording for the messages take throws; the busy and cursor kinds never reach take, so they have
// no case of their own.
QString kindName(BackendCall::Kind kind)
{
    switch (kind) {
    case BackendCall::Kind::Error:
        return QStringLiteral("error message");
    case BackendCall::Kind::Info:
        return QStringLiteral("information message");
    case BackendCall::Kind::Question:
        return QStringLiteral("question");
    case BackendCall::Kind::Modal:
        return QStringLiteral("modal form");
    case BackendCall::Kind::Pick:
        return QStringLiteral("pick list");
    case BackendCall::Kind::MultiSelect:
        return QStringLiteral("multiple selection");
    case BackendCall::Kind::Search:
        return QStringLiteral("search dialog");
    case BackendCall::Kind::Popup:
        return QStringLiteral("popup menu");
    default:
        return QStringLiteral("dialog");
    }
}
} // namespace

HeadlessBackend& HeadlessBackend::expectQuestion(const QString& textContains, int answer)
{
    script_.push_back({BackendCall::Kind::Question, textContains, answer});
    return *this;
}

HeadlessBackend& HeadlessBackend::expectModal(const QString& formName, ModalScript script)
{
    Expectation e{BackendCall::Kind::Modal, formName};
    e.modal = std::move(script);
    script_.push_back(std::move(e));
    return *this;
}

HeadlessBackend& HeadlessBackend::expectPick(std::optional<int> row)
{
    Expectation e{BackendCall::Kind::Pick};
    e.row = row;
    script_.push_back(std::move(e));
    return *this;
}

HeadlessBackend& HeadlessBackend::expectMultiSelect(const QList<int>& chosen)
{
    Expectation e{BackendCall::Kind::MultiSelect};
    // An empty list still sets the optional, so confirming with nothing chosen stays distinct from
    // cancelling.
    e.rows = chosen;
    script_.push_back(std::move(e));
    return *this;
}

HeadlessBackend& HeadlessBackend::expectMultiSelectCancelled()
{
    // The rows stay unset, and multiSelect returns that as the cancelled result.
    script_.push_back(Expectation{BackendCall::Kind::MultiSelect});
    return *this;
}

HeadlessBackend& HeadlessBackend::expectSearch(std::optional<int> row)
{
    Expectation e{BackendCall::Kind::Search};
    e.row = row;
    script_.push_back(std::move(e));
    return *this;
}

HeadlessBackend& HeadlessBackend::expectPopup(const QString& itemName)
{
    script_.push_back({BackendCall::Kind::Popup, itemName});
    return *this;
}

QStringList HeadlessBackend::errors() const
{
    QStringList texts;
    for (const BackendCall& call : log_)
        if (call.kind == BackendCall::Kind::Error)
            texts.append(call.text);
    return texts;
}

QStringList HeadlessBackend::infos() const
{
    QStringList texts;
    for (const BackendCall& call : log_)
        if (call.kind == BackendCall::Kind::Info)
            texts.append(call.text);
    return texts;
}

QString HeadlessBackend::lastError() const
{
    const QStringList texts = errors();
    return texts.isEmpty() ? QString() : texts.last();
}

HeadlessBackend::Expectation HeadlessBackend::take(BackendCall::Kind kind, const QString& text)
{
    // Logged before any check, so a call that ends in a throw still shows in the log.
    log_.append({kind, text});
    if (script_.empty())
        throw UnexpectedDialog{QStringLiteral("unexpected %1: %2").arg(kindName(kind), text)};
    Expectation next = std::move(script_.front());
    // A question needs only part of its text, case-sensitive; a modal form needs its whole name in
    // any case; other kinds match on kind alone.
    const bool matches =
        next.kind == kind && (kind != BackendCall::Kind::Question || text.contains(next.text)) &&
        (kind != BackendCall::Kind::Modal || next.text.compare(text, Qt::CaseInsensitive) == 0);
    if (!matches) {
        // A mismatch uses up its entry too: with a question then a pick queued, an unexpected
        // search drops the question and the next call meets the pick.
        script_.pop_front();
        throw UnexpectedDialog{QStringLiteral("expected %1 \"%2\", got %3: %4")
                                   .arg(kindName(next.kind), next.text, kindName(kind), text)};
    }
    script_.pop_front();
    return next;
}

void HeadlessBackend::showError(const QString& text)
{
    // The error is logged on both paths, so errors() includes one that was forbidden.
    if (forbidErrors_) {
        log_.append({BackendCall::Kind::Error, text});
        throw UnexpectedDialog{QStringLiteral("unexpected error message: %1").arg(text)};
    }
    log_.append({BackendCall::Kind::Error, text});
}

void HeadlessBackend::showInfo(const QString& text)
{
    log_.append({BackendCall::Kind::Info, text});
}

int HeadlessBackend::ask(const QString& text, Buttons)
{
    // The answer is returned as scripted, whichever buttons the caller offered.
    return take(BackendCall::Kind::Question, text).answer;
}

int HeadlessBackend::runModal(Form& form)
{
    // The entry leaves the queue before its script runs, so a dialog opened inside the form is
    // matched against the next entry.
    Expectation e = take(BackendCall::Kind::Modal, form.name());
    return e.modal ? e.modal(form) : DialogResult::Cancel;
}

std::optional<int> HeadlessBackend::pickList(const QString& title, platform::data::RecordSet&,
                                             const QStringList&)
{
    return take(BackendCall::Kind::Pick, title).row;
}

std::optional<QList<int>> HeadlessBackend::multiSelect(const QString& title, const QStringList&,
                                                       const QList<int>&)
{
    return take(BackendCall::Kind::MultiSelect, title).rows;
}

std::optional<int> HeadlessBackend::search(const QString& title, platform::data::RecordSet&,
                                           const QStringList&)
{
    return take(BackendCall::Kind::Search, title).row;
}

MenuItem* HeadlessBackend::popup(PopupMenu& menu, const QPoint& formPoint)
{
    const Expectation e = take(BackendCall::Kind::Popup, menu.name());
    // The entry take has just appended is still the last one, so the point lands on this popup's
    // record.
    log_.last().point = formPoint;
    if (e.text.isEmpty())
        return nullptr;
    auto* item = menu.find<MenuItem>(e.text);
    if (!item)
        throw UnexpectedDialog{
            QStringLiteral("popup menu %1 has no item %2").arg(menu.name(), e.text)};
    return item;
}

void HeadlessBackend::showBusy(const QString& text)
{
    log_.append({BackendCall::Kind::BusyShow, text});
    ++busyDepth_;
}

void HeadlessBackend::hideBusy()
{
    log_.append({BackendCall::Kind::BusyHide, {}});
    // Calls nest: two shows and one hide leave the depth at 1, still busy. A hide without a show
    // is logged but keeps the depth at 0.
    if (busyDepth_ > 0)
        --busyDepth_;
}

void HeadlessBackend::setCursor(Cursor cursor)
{
    log_.append({BackendCall::Kind::Cursor,
                 cursor == Cursor::Wait ? QStringLiteral("wait") : QStringLiteral("normal")});
    cursor_ = cursor;
}

} // namespace platform::ui
