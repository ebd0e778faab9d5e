/*
 * Searches the error rows for known codes or for the name of an object. Columns are looked up
 * again on each call, because the fields depend on the packet loaded. A missing code column
 * throws, while a missing object column just matches nothing.
 */
#include "Cli_Est59000/ErrorRecords.h"

#include "platform/data/Abort.h"

#include <QStringList>

using platform::data::RecordSet;

namespace {

const QStringList blockingCodes = {
    QStringLiteral("LIB00200_3"), QStringLiteral("LIB00200_4"), QStringLiteral("EST59000_1"),
    QStringLiteral("EST59000_2"), QStringLiteral("EST59000_3"), QStringLiteral("EST59000_4"),
    QStringLiteral("EST59000_5"),
};

// Both codes are also in blockingCodes, so an answer that concerns the withdrawal blocks as well.
const QStringList withdrawalCodes = {QStringLiteral("LIB00200_3"), QStringLiteral("LIB00200_4")};

int columnOf(RecordSet& errors, const char* name)
{
    const platform::data::Field* field = errors.findField(QString::fromLatin1(name));
    return field ? field->index() : -1;
}

int codeColumn(RecordSet& errors)
{
    const int column = columnOf(errors, "CDERRO");
    if (column < 0)
        throw platform::Error(
            QStringLiteral("A resposta do servidor não traz o código dos erros (CDERRO)."));
    return column;
}

// A null value equals nothing.
QVariant valueAt(RecordSet& errors, int row, int column)
{
    return column < 0 ? QVariant() : errors.valueAt(row, column);
}

bool holdsCodeOf(RecordSet& errors, const QStringList& codes)
{
    const int column = codeColumn(errors);
    for (int row = 0; row < errors.recordCount(); ++row) {
        const QVariant code = valueAt(errors, row, column);
        if (!code.isNull() && codes.contains(code.toString(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

bool answerBlocks(RecordSet& errors)
{
    return holdsCodeOf(errors, blockingCodes);
}

bool concernsWithdrawal(RecordSet& errors)
{
    // The empty test comes first, so a record set still without fields answers false instead of
    // throwing; answerBlocks throws on it.
    return !errors.isEmpty() && holdsCodeOf(errors, withdrawalCodes);
}

bool namesObject(RecordSet& errors, const QString& text)
{
    const int object = columnOf(errors, "CDOBJETO");
    const int designation = columnOf(errors, "CDOBJETO2");
    for (int row = 0; row < errors.recordCount(); ++row) {
        const QVariant code = valueAt(errors, row, object);
        if (!code.isNull() && code.toString().compare(text, Qt::CaseInsensitive) == 0)
            return true;
        const QString cutShort = valueAt(errors, row, designation).toString();
        // A designation cut to "100  Steel" still matches the text "100  Steel bolt". The empty
        // test is needed because every text starts with the empty string.
        if (!cutShort.isEmpty() && text.startsWith(cutShort, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool namesItem(RecordSet& errors, const QString& code, const QString& name)
{
    // Each call tests both object columns; the second scan runs only when the code alone finds
    // nothing.
    return namesObject(errors, code) || namesObject(errors, code + QStringLiteral("  ") + name);
}
