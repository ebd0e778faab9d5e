#pragma once

#include <QLibrary>
#include <QString>

namespace host {

/// The suite's loadable module: a shared library with the exported entry procedure IniProc.
class ModuleLoader {
public:
    /// `path` without prefix or suffix; empty: Est59000 beside the executable.
    explicit ModuleLoader(const QString& path = {});

    /// Loads the library (once) and finds IniProc; false with errorText() when it is missing
    /// or has no entry procedure.
    bool load();
    /// The entry procedure; load() first.
    void (*iniProc() const)() { return iniProc_; }
    const QString& errorText() const { return error_; }
    QString fileName() const { return library_.fileName(); }

private:
    QLibrary library_;
    void (*iniProc_)() = nullptr;
    QString error_;
};

} // namespace host
