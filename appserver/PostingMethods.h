#pragma once

namespace appserver {

class MethodRegistry;

/// Registers "Est59000.rdmRetProdAcab".ConfirmaProdAcab, the posting method.
void addPostingMethods(MethodRegistry& registry);

} // namespace appserver
