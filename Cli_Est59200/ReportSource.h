#pragma once

#include "collaborators/SharedClientLibrary.h"
#include "platform/data/RecordSet.h"

#include <QString>

/// What the report dialog needs of the screen whose withdrawals it prints.
class ReportSource {
public:
    /// The branch code the screen works in.
    virtual QString branchCode() const = 0;
    /// True while the screen lets the clerk choose another branch.
    virtual bool branchChoosable() const = 0;
    /// The connection to "Est59000.rdmRetProdAcab".
    virtual erpclient::TNetConnection& listConnection() = 0;
    /// The withdrawals the screen lists.
    virtual platform::data::RecordSet& withdrawalList() = 0;

protected:
    ~ReportSource() = default;
};
