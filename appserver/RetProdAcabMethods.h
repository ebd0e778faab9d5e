#pragma once

#include <QString>

namespace appserver {

class MethodRegistry;

/// The branch's withdrawal list as `GetRetiProdAcab` selects it, before its optional filters
/// (parameter `:branch`); the benchmark's direct-SQL limit runs the same text.
QString withdrawalListSql();

/// The read methods of "Est59000.rdmRetProdAcab" (PROTOCOL.md).
void addRetProdAcabMethods(MethodRegistry& registry);

} // namespace appserver
