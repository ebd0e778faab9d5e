#pragma once

#include <QLibrary>
#include <QString>

namespace host {

/// The suite's loadable module: a shared library with the exported entry procedure IniProc,
/// and optionally ModuleLoad / ModuleUnload, which set the module's unit values to their
/// initial state.
class ModuleLoader {
public:
    /// `path` without prefix or suffix; empty: Est59000 beside the executable, else in the
    /// installed module folder, ../lib/<multiarch>/erp-retirada from the executable's.
    explicit ModuleLoader(const QString& path = {});
    /// Runs ModuleUnload when the module was loaded: its unit values must not outlive the
    /// application whose forms they point at (the library itself stays mapped).
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    /// Loads the library (once), finds IniProc and runs ModuleLoad; false with errorText()
    /// when it is missing or has no entry procedure.
    bool load();
    /// The entry procedure; load() first.
    void (*iniProc() const)() { return iniProc_; }
    const QString& errorText() const { return error_; }
    QString fileName() const { return library_.fileName(); }

private:
    QLibrary library_;
    void (*iniProc_)() = nullptr;
    void (*moduleUnload_)() = nullptr;
    QString error_;
};

} // namespace host
