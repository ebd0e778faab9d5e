#pragma once

namespace appserver {

class MethodRegistry;

/// The methods of "Est00000.rdmEstoque" behind the client's stock routines (PROTOCOL.md).
void addEstoqueMethods(MethodRegistry& registry);

} // namespace appserver
