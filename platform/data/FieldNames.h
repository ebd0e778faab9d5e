#pragma once

#include "FieldDef.h"

#include <QAnyStringView>
#include <QList>
#include <cstddef>
#include <utility>
#include <vector>

namespace platform::data {

/// Finds a field by its name without regard to case, by a hash of the name with its letters
/// folded: screens ask for fields by name at every turn, and a scan of the definitions compares
/// each name in turn.
class FieldNames {
public:
    /// Follows the definitions; call again whenever they change.
    void reset(const QList<FieldDef>& defs);

    /// The field's index in `defs` (the definitions last reset with); -1 when absent.
    int indexOf(const QList<FieldDef>& defs, QAnyStringView name) const;

private:
    std::vector<std::pair<std::size_t, int>> hashes_; ///< of the ASCII names, with their index
    bool allAscii_ = true; ///< else the names that are not are found by a scan
};

} // namespace platform::data
