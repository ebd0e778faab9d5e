#pragma once

#include <QString>
#include <QStringList>

namespace erpclient {

/// A query text with its `:NAME` parameters turned into positional marks.
struct SqlText {
    QString positional;     ///< the text with each `:NAME` replaced by `?`
    QStringList paramOrder; ///< names (upper case) in order of appearance, repeats included

    /// Parameters are a colon and a name outside quoted literals; `::` (a cast) is no parameter.
    static SqlText parse(const QString& text);
};

} // namespace erpclient
