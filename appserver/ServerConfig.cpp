/*
 * Reads the server's INI file into a ServerConfig, checking first that the file can be read, then
 * that it parses, then that it holds no unknown key.
 */
#include "ServerConfig.h"

#include <QFileInfo>
#include <QSettings>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

// INI splits a value at its commas; every setting here is one text
QString text(const QSettings& settings, const QString& key)
{
    // A value such as "a,b" arrives as a list of two and is joined again with its comma; a missing
    // key gives an empty text.
    const QVariant value = settings.value(key);
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
}

} // namespace

ServerConfig ServerConfig::read(const QString& path)
{
    // QSettings treats a missing file as an empty one and reports no error, so this has to be
    // tested beforehand.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        throw platform::Error(
            QStringLiteral("Arquivo de configuração não encontrado ou ilegível: %1.").arg(path));
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        throw platform::Error(QStringLiteral("Arquivo de configuração malformado: %1.").arg(path));
    const QStringList keys{QStringLiteral("database"), QStringLiteral("listen"),
                           QStringLiteral("tls-cert"), QStringLiteral("tls-key")};
    // Keys inside a named section carry its name as a prefix, as in "server/listen", and are
    // refused too.
    for (const QString& key : settings.allKeys()) {
        if (!keys.contains(key))
            throw platform::Error(QStringLiteral("Chave desconhecida em %1: %2 (há só %3).")
                                      .arg(path, key, keys.join(QStringLiteral(", "))));
    }
    // The order of keys must follow the order of the struct's fields.
    return {text(settings, keys[0]), text(settings, keys[1]), text(settings, keys[2]),
            text(settings, keys[3])};
}

} // namespace appserver
