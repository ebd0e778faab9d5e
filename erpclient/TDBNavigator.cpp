/*
 * Moves the current record of the data source's record set. Each move goes through rows(), which
 * gives null without a source, a set or an active set, and the move then does nothing.
 */
#include "erpclient/TDBNavigator.h"

#include "platform/data/RecordSet.h"

namespace erpclient {

platform::data::RecordSet* TDBNavigator::rows() const
{
    platform::data::RecordSet* set = DataSource ? DataSource->dataSet() : nullptr;
    return set && set->active() ? set : nullptr;
}

void TDBNavigator::First()
{
    if (auto* set = rows())
        set->first();
}

void TDBNavigator::Prior()
{
    if (auto* set = rows())
        set->prior();
}

void TDBNavigator::Next()
{
    if (auto* set = rows())
        set->next();
}

void TDBNavigator::Last()
{
    if (auto* set = rows())
        set->last();
}

} // namespace erpclient
