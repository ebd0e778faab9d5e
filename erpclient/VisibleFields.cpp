/*
 * Collects, in index order, the names of a record set's fields whose definition is marked visible;
 * none visible gives an empty list.
 */
#include "erpclient/VisibleFields.h"

#include "platform/data/RecordSet.h"

namespace erpclient {

QStringList visibleFields(platform::data::RecordSet& rows)
{
    QStringList names;
    for (int i = 0; i < rows.fieldCount(); ++i)
        if (rows.field(i).def().visible)
            names.append(rows.field(i).name());
    return names;
}

} // namespace erpclient
