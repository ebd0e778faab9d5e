#pragma once

namespace appserver {

class MethodRegistry;
class StockRevaluator;

/// Registers "Est59000.rdmRetProdAcab".ConfirmaProdAcab, the posting method. The later balances
/// a back-dated posting leaves pending are recomputed after its commit: the first rows before
/// the answer, the rest by `revaluator`.
void addPostingMethods(MethodRegistry& registry, StockRevaluator& revaluator);

} // namespace appserver
