#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <functional>

class QSqlDatabase;

namespace appserver {

/// What one argument of a remote method must be. Text also takes null (as empty text); Date
/// and Packet take null; Integer takes any number without a fraction.
enum class ArgType { Text, Date, Number, Integer, Boolean, Packet };

/// What a method works with: the thread's connection, the session's operator, the arguments
/// (already checked and normalised; a method may change them: they travel back to the caller).
struct CallContext {
    QSqlDatabase& db;
    QString operatorCode;
    const QVariantList& args;
    /// arguments the method gives back changed, by position; the caller keeps the others as sent
    QMap<int, QVariant> changedArgs;
    /// work of a writing method that follows its commit (e.g. recomputing later balances)
    std::function<void()> afterCommit;
};

using MethodHandler = std::function<QVariant(CallContext&)>;

struct MethodSpec {
    QString module;
    QString method;
    QList<ArgType> args;
    MethodHandler handler;
    bool writes = false; ///< runs in one write transaction
};

/// The remote data modules' methods by (module, method), both matched ignoring letter case.
class MethodRegistry {
public:
    void add(MethodSpec spec);
    const MethodSpec* find(const QString& module, const QString& method) const;
    bool hasModule(const QString& module) const;

    /// Raises CallError 422 naming the argument that does not fit; normalises the others.
    static void checkArguments(const MethodSpec& spec, QVariantList& args);

private:
    QHash<QString, MethodSpec> methods_;
    QHash<QString, int> modules_;
};

} // namespace appserver
