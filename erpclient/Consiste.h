#pragma once

#include <QString>

namespace erpclient {

/// True when the text is empty or holds only blanks.
bool EmptyString(const QString& text);
/// The text right-aligned to the width with leading zeros ("1" at 4 gives "0001"); blanks
/// around it are dropped first, a blank text stays empty, a longer text is left whole.
QString Ajusta(const QString& text, int width);
/// The text without leading and trailing blanks.
QString AllTrim(const QString& text);
/// The text repeated count times (empty for a count below 1).
QString Replicate(const QString& text, int count);

} // namespace erpclient
