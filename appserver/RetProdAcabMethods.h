#pragma once

namespace appserver {

class MethodRegistry;

/// The read methods of "Est59000.rdmRetProdAcab" (PROTOCOL.md).
void addRetProdAcabMethods(MethodRegistry& registry);

} // namespace appserver
