#pragma once

#include "collaborators/SharedClientLibrary.h"
#include "platform/data/RecordSet.h"

#include <QString>

/// What the filter dialog needs of the screen whose list of withdrawals it loads.
class WithdrawalListOwner {
public:
    /// The branch code the list is of.
    virtual QString branchCode() const = 0;
    /// The branch's market segment, "T" when it has none.
    virtual QString branchSegment() = 0;
    /// The connection to "Est59000.rdmRetProdAcab".
    virtual erpclient::TNetConnection& listConnection() = 0;
    /// The record set the list is loaded into.
    virtual platform::data::RecordSet& withdrawalList() = 0;

protected:
    ~WithdrawalListOwner() = default;
};
