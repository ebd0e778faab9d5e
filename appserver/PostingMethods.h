#pragma once

namespace appserver {

class MethodRegistry;
class StockRevaluator;

/// Registers "Est59000.rdmRetProdAcab".ConfirmaProdAcab, the posting method. `mostLines` bounds
/// the item lines of one posting. The later balances a back-dated posting leaves pending are
/// recomputed after its commit: the first rows before the answer, the rest by `revaluator`.
void addPostingMethods(MethodRegistry& registry, int mostLines, StockRevaluator& revaluator);

} // namespace appserver
