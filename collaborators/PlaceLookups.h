#pragma once

namespace erpclient {
class TADOIBQuery;
}

// The warehouse and location lookups of the shared database, which the entry screen and the
// report dialog both offer: one text per dialect and the fields listed.
namespace collaborators {

/// Warehouses of :P_CDFILIAL other than the blank one; :P_CDALMOXARIFE null gives all.
void declareWarehouseLookup(erpclient::TADOIBQuery& query);

/// Locations of :P_CDALMOXARIFE in :P_CDFILIAL other than the blank one; :P_CDLOCALESTOQ null
/// gives all.
void declareLocationLookup(erpclient::TADOIBQuery& query);

} // namespace collaborators
