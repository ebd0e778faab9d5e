/*
 * Splits a picture mask into the lengths of its levels, once in the constructor; the methods then
 * answer from that list and the kept mask.
 */
#include "erpclient/TDBPicture.h"

namespace erpclient {

namespace {
bool isCodePosition(QChar c)
{
    return QStringLiteral("90#AaLlCc").contains(c);
}
} // namespace

// an edit mask ("99.999.9999;0; ") gives the picture of its first part
TDBPicture::TDBPicture(const QString& pictureMask)
    : mask_(pictureMask.section(QLatin1Char(';'), 0, 0))
{
    int length = 0;
    for (QChar c : mask_) {
        if (isCodePosition(c)) {
            ++length;
        } else if (length > 0) {
            // Only a run of code positions closes a level, so leading or doubled literals add no
            // empty one; "99.999.9999" gives 2, 3, 4.
            levelLengths_.append(length);
            length = 0;
        }
    }
    if (length > 0)
        levelLengths_.append(length);
}

QString TDBPicture::editMask() const
{
    return mask_.isEmpty() ? QString() : mask_ + QStringLiteral(";0; ");
}

int TDBPicture::GetTtNiveis() const
{
    return int(levelLengths_.size());
}

int TDBPicture::TamAcNivel(const QString& level) const
{
    bool ok = false;
    const int upTo = level.trimmed().toInt(&ok);
    if (!ok || upTo <= 0)
        return 0;
    int total = 0;
    // With lengths 2, 3, 4, level "2" gives 5 and "7" stops at 9.
    for (int i = 0; i < upTo && i < levelLengths_.size(); ++i)
        total += levelLengths_[i];
    return total;
}

} // namespace erpclient
