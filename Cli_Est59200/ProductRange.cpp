/*
 * Makes and compares range bounds by character code, where "z" sorts after digits and capitals.
 */
#include "Cli_Est59200/ProductRange.h"

#include "collaborators/SharedClientLibrary.h"

QString filledFinalBound(const QString& finalCode, int fullLength)
{
    const QString trimmed = erpclient::AllTrim(finalCode);
    const int missing = fullLength - int(trimmed.size());
    // A code already at full length or longer is returned trimmed but not cut.
    return missing > 0 ? trimmed + erpclient::Replicate(QStringLiteral("z"), missing) : trimmed;
}

bool rangeReversed(const QString& initialCode, const QString& filledFinal)
{
    return QString::compare(initialCode, filledFinal, Qt::CaseSensitive) > 0;
}
