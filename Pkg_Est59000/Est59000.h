#pragma once

// What the module library exports to its host, which loads it with QLibrary.
extern "C" {
/// Opens the entry screen (creates it once, shows it again later).
void IniProc();
/// Sets every unit's values to their initial values, as loading the module does.
void ModuleLoad();
/// Leaves every unit's values as a fresh load would find them.
void ModuleUnload();
}
