/*
 * Looks up a screen's texts by key in "key|text" lines and asks questions through the current
 * application. ShowMsg resolves the key first, so a missing one raises an error before any dialog
 * appears.
 */
#include "erpclient/TMessages.h"

#include "erpclient/CurrentApplication.h"
#include "erpclient/StockRoutines.h"
#include "platform/data/Abort.h"
#include "platform/ui/Application.h"

namespace erpclient {

std::optional<QString> TMessages::find(const QString& key) const
{
    for (const QString& line : Messages) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        // The first matching line wins, and lines without a bar are skipped. Only the first bar
        // separates, so a text may hold more.
        if (bar >= 0 && line.left(bar).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(bar + 1);
    }
    return std::nullopt;
}

bool TMessages::hasMsg(const QString& key) const
{
    return find(key).has_value();
}

QString TMessages::Msg(const QString& key) const
{
    const std::optional<QString> text = find(key);
    if (!text)
        throw platform::Error(QStringLiteral("Mensagem '%1' não encontrada.").arg(key));
    return *text;
}

int TMessages::ShowMsg(const QString& key, MsgDlgType, platform::ui::Buttons buttons, int) const
{
    return ask(Msg(key), buttons);
}

int ask(const QString& text, platform::ui::Buttons buttons)
{
    forgetRepliesReadAhead();
    return currentApplication().ask(text, buttons);
}

} // namespace erpclient
