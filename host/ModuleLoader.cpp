#include "host/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>

namespace host {

ModuleLoader::ModuleLoader(const QString& path)
    : library_(path.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Est59000"))
                              : path)
{
}

bool ModuleLoader::load()
{
    if (iniProc_)
        return true;
    if (!library_.load()) {
        error_ = QStringLiteral("Não foi possível carregar o módulo %1: %2")
                     .arg(library_.fileName(), library_.errorString());
        return false;
    }
    iniProc_ = reinterpret_cast<void (*)()>(library_.resolve("IniProc"));
    if (!iniProc_) {
        error_ = QStringLiteral("O módulo %1 não tem o procedimento de entrada IniProc.").arg(library_.fileName());
        return false;
    }
    error_.clear();
    return true;
}

} // namespace host
