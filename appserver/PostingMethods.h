#pragma once

namespace appserver {

class MethodRegistry;

/// Registers "Est59000.rdmRetProdAcab".ConfirmaProdAcab, the posting method.
/// `mostLines` bounds the item lines of one posting.
void addPostingMethods(MethodRegistry& registry, int mostLines);

} // namespace appserver
