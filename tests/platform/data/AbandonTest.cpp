/*
 * Proves that an exception thrown by a RecordSet event handler leaves the set as it stood before
 * the operation that fired the handler. A table pairs operations with handler slots. For each pair
 * and each of three exception kinds, the main test prepares a set, captures a Snapshot, installs a
 * handler that alters the set and throws, runs the operation, then compares a second Snapshot with
 * the first. Two further tests cover a beforePost handler that ends the edit without throwing, and
 * a refused post that succeeds on a later try.
 */
#include "RecordSets.h"
#include "platform/data/Abort.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

using namespace platform::data;
using namespace testsets;

namespace {

/// Everything a user or the server could see of a record set.
struct Snapshot {
    RecordState state;
    int recNo;
    bool bof, eof;
    QVariantList current;
    DataPacket content;
    ChangePacket changes;
    // Compares member by member, so a member added to Snapshot joins the check without further
    // code.
    bool operator==(const Snapshot&) const = default;

    explicit Snapshot(RecordSet& set)
        : state(set.state()), recNo(set.recNo()), bof(set.bof()), eof(set.eof()),
          content(set.data()), changes(set.changePacket())
    {
        // Reads the row through its fields, so values written but not yet posted are compared too.
        for (int i = 0; i < set.fieldCount(); ++i)
            current.append(set.field(i).value());
    }
};

using Step = std::function<void(RecordSet&)>;
using Slot = RecordSet::Handler RecordSet::*;

// setup runs before the handler slot is filled, so only operation can fire the throwing handler.
// The slot is a pointer to member, which lets one loop assign different events.
struct Case {
    const char* name;
    Step setup;
    Slot handler;
    Step operation;
};

// Leaves the set in edit; a caller that wants a logged change must post it.
void editQuantity(RecordSet& set)
{
    set.edit();
    set.fieldByName("QTTOTLANCTO").setFloat(42);
}

void insertRow(RecordSet& set)
{
    set.insert();
    set.fieldByName("NRCTRLMOVEST").setString("new");
}

void none(RecordSet&) {}

// Some pairs rely on one operation leading to another: next with a pending edit or insert posts it
// first and so reaches the post handlers, while edit on an empty set has no row to change, becomes
// an insert and fires the insert handlers.
const Case cases[] = {
    {"insert, before-insert", none, &RecordSet::beforeInsert, [](RecordSet& s) { s.insert(); }},
    {"insert, after-insert", none, &RecordSet::afterInsert, [](RecordSet& s) { s.insert(); }},
    {"insert, after-scroll", none, &RecordSet::afterScroll, [](RecordSet& s) { s.insert(); }},
    {"append, after-insert", none, &RecordSet::afterInsert, [](RecordSet& s) { s.append(); }},
    {"edit, before-edit", none, &RecordSet::beforeEdit, [](RecordSet& s) { s.edit(); }},
    {"post of an edit, before-post", editQuantity, &RecordSet::beforePost,
     [](RecordSet& s) { s.post(); }},
    {"post of an edit, after-post", editQuantity, &RecordSet::afterPost,
     [](RecordSet& s) { s.post(); }},
    {"post of an insert, before-post", insertRow, &RecordSet::beforePost,
     [](RecordSet& s) { s.post(); }},
    {"post of an insert, after-post", insertRow, &RecordSet::afterPost,
     [](RecordSet& s) { s.post(); }},
    {"cancel of an insert, after-scroll", insertRow, &RecordSet::afterScroll,
     [](RecordSet& s) { s.cancel(); }},
    {"delete, before-delete", none, &RecordSet::beforeDelete, [](RecordSet& s) { s.remove(); }},
    {"delete, after-delete", none, &RecordSet::afterDelete, [](RecordSet& s) { s.remove(); }},
    {"delete, after-scroll", none, &RecordSet::afterScroll, [](RecordSet& s) { s.remove(); }},
    {"delete while editing, before-delete", editQuantity, &RecordSet::beforeDelete,
     [](RecordSet& s) { s.remove(); }},
    {"next, after-scroll", none, &RecordSet::afterScroll, [](RecordSet& s) { s.next(); }},
    {"prior, after-scroll", none, &RecordSet::afterScroll, [](RecordSet& s) { s.prior(); }},
    {"first, after-scroll", none, &RecordSet::afterScroll, [](RecordSet& s) { s.first(); }},
    {"last, after-scroll", none, &RecordSet::afterScroll, [](RecordSet& s) { s.last(); }},
    {"move to a row, after-scroll", none, &RecordSet::afterScroll,
     [](RecordSet& s) { s.moveTo(2); }},
    {"locate, after-scroll", none, &RecordSet::afterScroll,
     [](RecordSet& s) { s.locate("NRCTRLMOVEST", "0000000003"); }},
    {"next while editing, before-post", editQuantity, &RecordSet::beforePost,
     [](RecordSet& s) { s.next(); }},
    {"next while inserting, after-post", insertRow, &RecordSet::afterPost,
     [](RecordSet& s) { s.next(); }},
    {"load, after-scroll", none, &RecordSet::afterScroll,
     [](RecordSet& s) { s.setData(headerPacket()); }},
    {"empty, after-scroll", none, &RecordSet::afterScroll, [](RecordSet& s) { s.emptyDataSet(); }},
    {"edit of an empty set, before-insert", [](RecordSet& s) { s.emptyDataSet(); },
     &RecordSet::beforeInsert, [](RecordSet& s) { s.edit(); }},
    {"edit of an empty set, after-insert", [](RecordSet& s) { s.emptyDataSet(); },
     &RecordSet::afterInsert, [](RecordSet& s) { s.edit(); }},
};

// The test trace prints these as numbers: 0 for Abort, 1 for Error, 2 for Other.
enum class Thrown { Abort, Error, Other };

/// A handler that changes what it can, then abandons.
RecordSet::Handler abandoning(Thrown thrown)
{
    // Captures of a non-mutable lambda are const, and copies of the lambda must share one flag, so
    // it sits behind a shared pointer.
    auto busy = std::make_shared<bool>(false);
    return [thrown, busy](RecordSet& s) {
        // The edit and post below can fire this same handler again. With beforeEdit, the outer
        // call finds Browse and calls edit, which enters here with the flag set, skips the changes
        // and throws; that exception leaves through the outer call. The flag then stays true,
        // which does not matter because each run builds a new handler.
        if (!*busy) {
            *busy = true;
            // In Browse a complete extra change is attempted, which the rollback must remove as
            // well; during an edit or insert only the pending row is altered. An empty set in
            // Browse has no row to change, so the handler just throws.
            if (s.state() == RecordState::Browse && !s.isEmpty()) {
                s.edit();
                s.fieldByName("CDFILIAL").setString("9999");
                s.post();
            } else if (s.state() != RecordState::Browse) {
                s.fieldByName("CDFILIAL").setString("9999");
            }
            *busy = false;
        }
        switch (thrown) {
        case Thrown::Abort:
            throw platform::Abort{};
        case Thrown::Error:
            throw platform::Error("Recusado.");
        case Thrown::Other:
            throw std::runtime_error("falha");
        }
    };
}

} // namespace

TEST(AbandoningHandlers, LeaveTheRecordSetExactlyAsBeforeTheOperation)
{
    for (const Case& c : cases) {
        for (Thrown thrown : {Thrown::Abort, Thrown::Error, Thrown::Other}) {
            SCOPED_TRACE(std::string(c.name) + " / thrown " + std::to_string(int(thrown)));
            Header h;
            editQuantity(h.set); // one change already pending in the log
            h.set.post();
            // Rows count from 0, so this is the second one. Moves to the first, previous, next or
            // last row all lead elsewhere, and a position that was not restored shows up.
            h.set.moveTo(1);
            c.setup(h.set);
            const Snapshot before(h.set);

            // Installed after the setup and the snapshot, since an edit or insert in the setup
            // could otherwise fire it too early.
            h.set.*c.handler = abandoning(thrown);
            // Stays false if the operation swallows the exception; the catches also compare the
            // kind, so an exception turned into another kind fails too.
            bool propagated = false;
            try {
                c.operation(h.set);
            } catch (const platform::Abort&) {
                propagated = thrown == Thrown::Abort;
            } catch (const platform::Error& error) {
                propagated = thrown == Thrown::Error && error.message() == "Recusado.";
            } catch (const std::runtime_error&) {
                propagated = thrown == Thrown::Other;
            }
            EXPECT_TRUE(propagated);
            EXPECT_TRUE(Snapshot(h.set) == before);
            // changeCount is read apart from the packet in the snapshot, so both must agree on how
            // many changes are pending.
            EXPECT_EQ(h.set.changeCount(), before.changes.changes.size());
        }
    }
}

// a before-post handler that ends the edit itself leaves the post nothing to write
TEST(AbandoningHandlers, APostWhoseBeforePostEndsTheEditIsRefusedAndUndone)
{
    const std::pair<const char*, Step> endings[] = {
        {"empties the set", [](RecordSet& s) { s.emptyDataSet(); }},
        {"cancels the edit", [](RecordSet& s) { s.cancel(); }},
        {"posts it itself", [](RecordSet& s) { s.post(); }},
    };
    for (const auto& [name, ending] : endings) {
        for (const Step& start : {Step(editQuantity), Step(insertRow)}) {
            SCOPED_TRACE(name);
            Header h;
            start(h.set);
            const Snapshot before(h.set);
            bool nested = false;
            h.set.beforePost = [&](RecordSet& s) {
                // Posting inside beforePost fires beforePost again. The exchange lets the ending
                // run on the first call only, so the inner post can finish instead of recursing
                // without end.
                if (!std::exchange(nested, true))
                    ending(s);
            };
            // The handler throws nothing here: post itself must notice that the edit is gone. An
            // inner post that had already finished must be rolled back too, or the snapshots
            // differ.
            EXPECT_THROW(h.set.post(), platform::Error);
            EXPECT_TRUE(Snapshot(h.set) == before);
        }
    }
}

TEST(AbandoningHandlers, AnAbandonedPostKeepsThePendingEditForAnotherTry)
{
    Header h;
    bool refuse = true;
    h.set.beforePost = [&](RecordSet&) {
        if (refuse)
            throw platform::Abort{};
    };
    editQuantity(h.set);
    // next posts the pending edit before moving, so a refusal also stops the move: the set stays
    // on row 0, in edit, with 42 still in the field.
    EXPECT_THROW(h.set.next(), platform::Abort);
    EXPECT_EQ(h.set.state(), RecordState::Edit);
    EXPECT_EQ(h.set.recNo(), 0);
    EXPECT_EQ(h.set.fieldByName("QTTOTLANCTO").asFloat(), 42);
    refuse = false;
    h.set.next();
    EXPECT_EQ(h.set.recNo(), 1);
    // The refused try left no entry behind; the log holds just the change from the second one.
    EXPECT_EQ(h.set.changeCount(), 1);
}
