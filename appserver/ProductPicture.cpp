/*
 * Turns a product-code mask into the code length reached at each level, and strips typed codes to
 * the form they are stored in. The constructor does the counting once, load feeds it the mask kept
 * in the database, and lengthAtLevel then only looks up the result.
 */
#include "ProductPicture.h"

#include "PacketQuery.h"

#include <QSqlQuery>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

// A mask character outside these three is a literal: it ends a level and adds nothing to the
// length.
bool isPosition(QChar c)
{
    return c == QLatin1Char('9') || c == QLatin1Char('0') || c == QLatin1Char('A');
}

} // namespace

ProductPicture::ProductPicture(const QString& mask) : mask_(mask)
{
    // The count is not reset between groups, so "99.999.9999" gives 2, 5 and 9.
    int length = 0;
    bool inGroup = false;
    for (const QChar c : mask) {
        if (isPosition(c)) {
            ++length;
            inGroup = true;
        } else if (inGroup) {
            accumulated_.append(length);
            inGroup = false;
        }
    }
    // A mask ending in a position has no literal after it to close the last level.
    if (inGroup)
        accumulated_.append(length);
}

ProductPicture ProductPicture::load(QSqlDatabase& db)
{
    SqlStatement query =
        runQuery(db, QStringLiteral("SELECT DSMASCARA FROM PICTURE WHERE CDTIPOPICT = 0"), {});
    if (!query.next())
        throw platform::Error(QStringLiteral("Picture do código de produto não cadastrada."));
    return ProductPicture(query.value(0).toString());
}

int ProductPicture::lengthAtLevel(int level) const
{
    // A mask without positions has no levels, so any level asked of it is refused here.
    if (level < 1 || level > levels())
        throw platform::Error(
            QStringLiteral("Nível %1 fora da picture do código de produto (%2 níveis).")
                .arg(level)
                .arg(levels()));
    return accumulated_[level - 1];
}

// Letters and digits of any script stay and are put in upper case: "01.002.a" becomes "01002A".
QString ProductPicture::storedCode(const QString& typed)
{
    QString code;
    for (const QChar c : typed)
        if (c.isLetterOrNumber())
            code.append(c);
    return code.toUpper();
}

} // namespace appserver
