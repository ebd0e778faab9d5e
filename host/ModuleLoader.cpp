#include "host/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace host {
namespace {

// a build tree keeps the module beside the executable, a package in its own library folder
QString defaultModulePath()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString beside = bin.filePath(QStringLiteral("libEst59000.so"));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(bin.filePath(QStringLiteral(ERP_MODULE_DIR_FROM_BIN "/libEst59000.so")));
}

} // namespace

ModuleLoader::ModuleLoader(const QString& path)
    : library_(path.isEmpty() ? defaultModulePath() : path)
{}

ModuleLoader::~ModuleLoader()
{
    if (moduleUnload_)
        moduleUnload_();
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
        error_ = QStringLiteral("O módulo %1 não tem o procedimento de entrada IniProc.")
                     .arg(library_.fileName());
        return false;
    }
    // a library still mapped from an earlier loader keeps the unit values it left behind
    if (auto moduleLoad = reinterpret_cast<void (*)()>(library_.resolve("ModuleLoad")))
        moduleLoad();
    moduleUnload_ = reinterpret_cast<void (*)()>(library_.resolve("ModuleUnload"));
    error_.clear();
    return true;
}

} // namespace host
