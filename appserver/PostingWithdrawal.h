#pragma once

#include "PostingRecord.h"

#include <QList>

namespace appserver {

/// A withdrawal as posted: its header, the line of its entry posting (the finished product)
/// and the lines of its exit posting (the components).
struct PostingWithdrawal {
    PostingRecord header;
    QList<PostingRecord> finished; ///< one line once complete
    QList<PostingRecord> items;

    QList<PostingRecord> lines() const { return finished + items; }
};

} // namespace appserver
