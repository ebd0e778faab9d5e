#pragma once

#include <QList>
#include <platform/data/FieldDef.h>

namespace appserver::layouts {

// The fields, in order, of each answer packet: the record set the client loads it into has
// persistent fields of exactly these names, types and sizes.
using Layout = QList<platform::data::FieldDef>;

const Layout& paramFilial();
const Layout& paramEstoque();
const Layout& retiProdAcab();
const Layout& itemRetAcab(); ///< also the finished-product posting line
const Layout& prodAcabado();
const Layout& lote();
const Layout& itemCompos();
const Layout& tipoReti();
const Layout& posEstDia();
const Layout& origemEstoque(); ///< stock origin answered for one item
const Layout& erros();         ///< error records of a posting answer

} // namespace appserver::layouts
