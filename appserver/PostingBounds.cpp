/*
 * Stops a posting at the first value that could not be stored or computed with, raising CallError
 * 422 with a text that names it. Call arguments and stored records go through the same text and
 * date checks; records also have their numbers checked. Nothing is clipped or corrected, and null
 * dates and numbers pass, so getting through here does not mean that a value was given.
 */
#include "PostingBounds.h"

#include "CallError.h"

#include <QHash>
#include <cmath>

namespace appserver::PostingBounds {
namespace {

// sizes of the text columns of RETIPRODACAB and ITLANCTOEST (a name has one size in both)
const QHash<QString, int>& columnSizes()
{
    static const QHash<QString, int> sizes{
        {"CDFILIAL", 4},      {"NRCTRLMOVEST", 10}, {"NRLANESTENTR", 10}, {"CDFILIALSAID", 4},
        {"NRLANESTSAID", 10}, {"CDALMOXENTR", 6},   {"CDLCESTENTR", 6},   {"CDPRODUTO", 10},
        {"CDFILIALENTR", 4},  {"CDALMOXSAID", 6},   {"CDLCESTSAID", 6},   {"CDPRODMOVI", 10},
        {"CDFILIMOVI", 4},    {"CDTIPORETI", 2},    {"CDOPERADOR", 12},   {"NRLANCESTQ", 10},
        {"NRSEQUITEM", 4},    {"IDTIPOMOVI", 1},    {"IDORDEMCLC", 1},    {"CDALMOXARIFE", 6},
        {"CDLOCALESTOQ", 6},  {"NRLOTEESTQ", 20},   {"NRSUBLOTE", 4}};
    return sizes;
}

[[noreturn]] void refuse(const QString& text)
{
    throw CallError(422, text);
}

// `label` names the value in a refusal: made only then, as most values pass
template <class Label> void checkText(const QString& text, int size, Label label)
{
    // a lone surrogate or a NUL cannot be stored as text by PostgreSQL
    if (!text.isValidUtf16() || text.contains(QChar(0)))
        refuse(QStringLiteral("%1 traz texto inválido.").arg(label()));
    // The size counts UTF-16 units, so a character outside the basic plane counts as two. The
    // limit itself passes: with size 4, "0001" is accepted and "00010" refused.
    if (text.size() > size)
        refuse(QStringLiteral("%1 passa de %2 caractere(s).").arg(label()).arg(size));
}

template <class Label> void checkDate(const QDate& date, Label label)
{
    // A null date is let through; without isValid() it would compare below earliestDate and be
    // refused. Both end dates are accepted.
    if (date.isValid() && (date < earliestDate || date > latestDate))
        refuse(QStringLiteral("%1 fora do intervalo aceito (%2 a %3).")
                   .arg(label(), earliestDate.toString(QStringLiteral("dd/MM/yyyy")),
                        latestDate.toString(QStringLiteral("dd/MM/yyyy"))));
}

bool isQuantity(const QString& column)
{
    return column.startsWith(QLatin1String("QT"));
}

template <class Label> void checkNumber(const QVariant& value, const QString& column, Label label)
{
    if (value.isNull())
        return;
    const double number = value.toDouble();
    // NaN is false in both comparisons of a range test, so the limits below would let it pass.
    if (!std::isfinite(number))
        refuse(QStringLiteral("%1 não é um número finito.").arg(label()));
    if (isQuantity(column)) {
        // Zero is refused for a quantity, though it is accepted in the other numeric columns; 1e-6
        // and 1e9 themselves pass.
        if (number < smallestQuantity || number > largestQuantity)
            refuse(QStringLiteral("%1 deve ser uma quantidade entre %2 e %3.")
                       .arg(label())
                       .arg(smallestQuantity)
                       .arg(largestQuantity));
    } else if (number < 0 || number > largestValue) {
        refuse(QStringLiteral("%1 deve ser um valor entre 0 e %2.").arg(label()).arg(largestValue));
    }
}

} // namespace

void checkArguments(const PostingRequest& request)
{
    struct Text {
        int position;
        // Refers to the request's own string without copying it, so the table must not outlive
        // this call.
        const QString& text;
        int size;
    };
    const Text texts[] = {{3, request.branch, 4},
                          {4, request.sessionBranch, 4},
                          {5, request.withdrawalNumber, 10},
                          {6, request.exitPosting, 10},
                          {7, request.entryPosting, 10},
                          {11, request.operatorCode, 12},
                          {14, request.productCode, 20},
                          {15, request.withdrawalType, 2}};
    for (const Text& argument : texts)
        checkText(argument.text, argument.size,
                  [&] { return QStringLiteral("Argumento na posição %1").arg(argument.position); });
    checkDate(request.date,
              [] { return QStringLiteral("Argumento na posição 8 (data da retirada)"); });
    checkDate(request.processingDate,
              [] { return QStringLiteral("Argumento na posição 9 (data de processamento)"); });
}

void checkRecord(const PostingRecord& record, const QString& what)
{
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        const auto label = [&] { return QStringLiteral("%1: %2").arg(what, it.key()); };
        // The exact stored type picks the check, which is what makes the casts from constData()
        // valid. Types other than QString and QDate are checked as numbers.
        switch (it.value().metaType().id()) {
        case QMetaType::QString:
            // A column absent from columnSizes() gets size 0, so non-empty text in it is refused:
            // a new text column must be added there first.
            checkText(*static_cast<const QString*>(it.value().constData()),
                      columnSizes().value(it.key(), 0), label);
            break;
        case QMetaType::QDate:
            checkDate(*static_cast<const QDate*>(it.value().constData()), label);
            break;
        default:
            checkNumber(it.value(), it.key(), label);
        }
    }
}

} // namespace appserver::PostingBounds
