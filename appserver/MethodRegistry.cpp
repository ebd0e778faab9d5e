/*
 * Keeps the remote methods in a hash keyed by module and method, and checks a call's arguments
 * against the types its method declares. A caller finds the spec first and then passes it to
 * checkArguments, which rewrites the arguments in place into the forms handlers expect. Values are
 * hardly converted: a text holding digits is not taken for a number.
 */
#include "MethodRegistry.h"

#include "CallError.h"

#include <QDateTime>
#include <cmath>
#include <optional>
#include <platform/data/DataPacket.h>

namespace appserver {
namespace {

// Lower case makes lookups ignore letter case, and the slash keeps "ab" with "c" apart from "a"
// with "bc".
QString key(const QString& module, const QString& method)
{
    return module.toLower() + QLatin1Char('/') + method.toLower();
}

QString typeName(ArgType type)
{
    switch (type) {
    case ArgType::Text:
        return QStringLiteral("texto");
    case ArgType::Date:
        return QStringLiteral("data");
    case ArgType::Number:
        return QStringLiteral("número");
    case ArgType::Integer:
        return QStringLiteral("número inteiro");
    case ArgType::Boolean:
        return QStringLiteral("lógico");
    case ArgType::Packet:
        return QStringLiteral("pacote de dados");
    }
    return {};
}

bool isNumber(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// beyond 2^53 a double no longer holds every whole number, and past 2^63 the conversion to
// qlonglong is undefined
bool isWholeInRange(double number)
{
    // 3.0 passes and 3.5 does not. NaN fails the first comparison because it never equals itself;
    // infinity fails the second.
    constexpr double largest = 9007199254740992.0;
    return std::floor(number) == number && std::abs(number) <= largest;
}

// a lone surrogate or a NUL reaches no database as text
bool isStorableText(const QString& text)
{
    return text.isValidUtf16() && !text.contains(QChar(0));
}

// the value as the method reads it, or nothing when it does not fit
std::optional<QVariant> normalised(const QVariant& value, ArgType type)
{
    // Two kinds of nothing must be kept apart: an empty optional refuses the value, while an
    // optional holding an invalid QVariant accepts it as null.
    const int id = value.metaType().id();
    const bool null = !value.isValid() || id == QMetaType::Nullptr;
    switch (type) {
    case ArgType::Text:
        if (null)
            return QVariant(QString());
        if (id == QMetaType::QString && isStorableText(value.toString()))
            return value;
        break;
    case ArgType::Date:
        if (null)
            return QVariant();
        // A bare date becomes midnight local time, or the day's first valid moment, so handlers
        // get a QDateTime either way.
        if (id == QMetaType::QDate)
            return QVariant(value.toDate().startOfDay());
        if (id == QMetaType::QDateTime)
            return value;
        break;
    case ArgType::Number:
        if (isNumber(value))
            return QVariant(value.toDouble());
        break;
    case ArgType::Integer:
        if (isNumber(value) && isWholeInRange(value.toDouble()))
            return QVariant(qlonglong(value.toDouble()));
        break;
    case ArgType::Boolean:
        if (id == QMetaType::Bool)
            return value;
        break;
    case ArgType::Packet:
        if (null)
            return QVariant();
        if (id == qMetaTypeId<platform::data::DataPacket>() ||
            id == qMetaTypeId<platform::data::ChangePacket>())
            return value;
        break;
    }
    return std::nullopt;
}

} // namespace

void MethodRegistry::add(MethodSpec spec)
{
    modules_[spec.module.toLower()] += 1;
    // The key is taken before the move, which may leave the spec's strings empty. Adding the same
    // pair again replaces the earlier spec.
    const QString k = key(spec.module, spec.method);
    methods_.insert(k, std::move(spec));
}

const MethodSpec* MethodRegistry::find(const QString& module, const QString& method) const
{
    // The result points into the hash, so it must not be kept across a later add().
    const auto it = methods_.constFind(key(module, method));
    return it == methods_.cend() ? nullptr : &it.value();
}

bool MethodRegistry::hasModule(const QString& module) const
{
    return modules_.contains(module.toLower());
}

void MethodRegistry::checkArguments(const MethodSpec& spec, QVariantList& args)
{
    if (args.size() != spec.args.size())
        throw CallError(422, QStringLiteral("%1 espera %2 argumento(s), recebeu %3.")
                                 .arg(spec.method)
                                 .arg(spec.args.size())
                                 .arg(args.size()));
    // Stops at the first misfit; the arguments before it have already been replaced by then.
    for (int i = 0; i < args.size(); ++i) {
        const std::optional<QVariant> value = normalised(args[i], spec.args[i]);
        // Positions are reported from 1, so a misfit at index 0 is called argument 1.
        if (!value)
            throw CallError(422, QStringLiteral("Argumento %1 de %2 deve ser %3.")
                                     .arg(i + 1)
                                     .arg(spec.method, typeName(spec.args[i])));
        args[i] = *value;
    }
}

} // namespace appserver
