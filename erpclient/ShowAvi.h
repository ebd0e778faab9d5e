#pragma once

#include <QString>

namespace platform::ui {
class Form;
}

namespace erpclient {

/// Animation kinds of the busy notice.
namespace AviKind {
constexpr int Server = 0; ///< waiting for the application server
} // namespace AviKind

/// Shows the busy notice over a form while the server works; DeactiveShowAvi closes it.
void ActiveShowAvi(platform::ui::Form* form, int kind, const QString& text);
void DeactiveShowAvi();

/// The busy notice for the life of a scope: closed however the scope ends.
class BusyNotice {
public:
    BusyNotice(platform::ui::Form* form, int kind, const QString& text);
    ~BusyNotice();
    BusyNotice(const BusyNotice&) = delete;
    BusyNotice& operator=(const BusyNotice&) = delete;
};

} // namespace erpclient
