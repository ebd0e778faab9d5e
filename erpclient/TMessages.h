#pragma once

#include "platform/ui/Backend.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace erpclient {

/// Kind of a message dialog; the text decides what it says, the kind only how it looks.
enum class MsgDlgType { Warning, Error, Information, Confirmation };

/// A screen's message table: lines "key|text", looked up by key without regard to letter case.
/// Texts are given exactly as held, blanks included.
class TMessages {
public:
    TMessages() = default;
    explicit TMessages(QStringList messages) : Messages(std::move(messages)) {}

    QStringList Messages;

    /// The text of the key; platform::Error naming the key when the table has no such line.
    QString Msg(const QString& key) const;
    bool hasMsg(const QString& key) const;

    /// Asks the key's text as a question through the application's backend and gives the
    /// button chosen (DialogResult::Yes = 6).
    int ShowMsg(const QString& key, MsgDlgType type, platform::ui::Buttons buttons,
                int helpContext = 0) const;

private:
    std::optional<QString> find(const QString& key) const;
};

/// Asks the text as a question through the application's backend and gives the button chosen.
/// The replies read ahead go first: the user may take long enough for them to be out of date.
int ask(const QString& text, platform::ui::Buttons buttons = platform::ui::Buttons::YesNo);

} // namespace erpclient
