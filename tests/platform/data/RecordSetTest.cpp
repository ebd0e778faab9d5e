/*
 * Drives a record set through loading, navigation, editing and calculated fields, and checks what
 * its events and linked controls see on the way. A load puts the set in browse state on the first
 * record with an empty change log. Edits then stay pending until a post logs them or a cancel
 * drops them, and moving away posts first. Data sources pass state and data changes on to their
 * links, which may write pending text just before a post. Most tests start from a loaded header of
 * three records.
 */
#include "RecordSets.h"
#include "platform/data/Abort.h"
#include "platform/data/DataSource.h"

#include <gtest/gtest.h>

using namespace platform::data;
using namespace testsets;

namespace {

QStringList column(RecordSet& set, const char* name)
{
    QStringList values;
    // Looks the field up once and then reads by row and index, so the current record stays where
    // it is.
    const int index = set.fieldByName(QString::fromUtf8(name)).index();
    for (int row = 0; row < set.recordCount(); ++row)
        values.append(set.valueAt(row, index).toString());
    return values;
}

} // namespace

TEST(RecordSetLoad, BrowsesOnTheFirstRecordAndFiresAfterScrollEvenWithoutRows)
{
    for (int rows : {0, 3}) {
        SCOPED_TRACE(rows);
        RecordSet set;
        addHeaderFields(set);
        int scrolls = 0;
        RecordState stateSeen = RecordState::Inactive;
        // The state is captured inside the handler, which shows that the set is already browsing
        // when the event fires and not only after setData returns.
        set.afterScroll = [&](RecordSet& s) {
            ++scrolls;
            stateSeen = s.state();
        };
        DataPacket packet = headerPacket();
        // mid(0, 0) leaves no rows but keeps the fields, so the first pass loads a valid empty
        // packet.
        packet.rows = packet.rows.mid(0, rows);
        set.setData(packet);
        EXPECT_EQ(scrolls, 1);
        EXPECT_EQ(stateSeen, RecordState::Browse);
        EXPECT_EQ(set.recordCount(), rows);
        // An empty set has no current record and reports -1, with bof and eof both true. With
        // three rows it stands on 0 and only bof is true.
        EXPECT_EQ(set.recNo(), rows ? 0 : -1);
        EXPECT_EQ(set.isEmpty(), rows == 0);
        EXPECT_TRUE(set.bof());
        EXPECT_EQ(set.eof(), rows == 0);
        EXPECT_EQ(set.changeCount(), 0);
    }
}

TEST(RecordSetLoad, EveryLoadIsAStateChangeForTheDataSources)
{
    RecordSet set;
    addHeaderFields(set);
    DataSource source("dtsPadrao", &set);
    QList<int> rowsSeen;
    // Counting the rows inside the handler proves that the new rows are in place by the time the
    // data source is told.
    source.onStateChange = [&](DataSource& s) { rowsSeen.append(s.dataSet()->recordCount()); };
    DataPacket empty = headerPacket();
    empty.rows.clear();
    set.setData(empty);
    set.setData(headerPacket()); // browsing already: reopened on other rows
    set.setData(empty);
    EXPECT_EQ(rowsSeen, QList<int>({0, 3, 0}));
}

TEST(RecordSetLoad, ReplacesContentAndClearsTheChangeLog)
{
    Header h;
    h.set.edit();
    h["QTTOTLANCTO"].setFloat(9);
    h.set.post();
    // Leaves an unposted insert open when the next load comes. It is not counted as a change yet,
    // hence the count of 1, and neither it nor the posted edit survives the load.
    h.set.append();
    ASSERT_EQ(h.set.changeCount(), 1);
    h.set.setData(headerPacket());
    EXPECT_EQ(h.set.state(), RecordState::Browse);
    EXPECT_EQ(h.set.changeCount(), 0);
    EXPECT_EQ(h.set.recordCount(), 3);
    EXPECT_DOUBLE_EQ(h["QTTOTLANCTO"].asFloat(), 2.5);
}

TEST(RecordSetLoad, PersistentFieldsTakeSameNamedValuesWhateverTheCase)
{
    RecordSet set;
    addHeaderFields(set);
    DataPacket packet;
    // Order and letter case differ from the set's own fields, and EXTRA has no counterpart there,
    // so its value is dropped without an error.
    packet.fields = {number("qtTotLancto"), text("EXTRA", 3), text("cdfilial", 4)};
    packet.rows = {{1.5, "x", "0003"}};
    set.setData(packet);
    EXPECT_EQ(set.fieldCount(), 6);
    EXPECT_EQ(set.fieldByName("CDFILIAL").asString(), "0003");
    EXPECT_EQ(set.fieldByName("QTTOTLANCTO").asFloat(), 1.5);
    EXPECT_TRUE(set.fieldByName("NRCTRLMOVEST").isNull());
    EXPECT_EQ(set.findField("EXTRA"), nullptr);
    const DataPacket back = set.data();
    EXPECT_EQ(back.fields[0].name, "CDFILIAL");
    // The row comes back in the set's own order: CDFILIAL at 0, QTTOTLANCTO at 3, and nulls for
    // the four fields the packet did not bring.
    EXPECT_EQ(back.rows, QList<QVariantList>({{"0003", {}, {}, 1.5, {}, {}}}));
}

TEST(RecordSetLoad, WithoutPersistentFieldsThePacketsFieldsBecomeTheFields)
{
    RecordSet errors(QStringLiteral("cdsErros"));
    DataPacket packet;
    packet.fields = {text("CDERRO", 20), text("CDOBJETO", 20)};
    packet.rows = {{"EST59000_1", "0001"}};
    errors.setData(packet);
    EXPECT_FALSE(errors.hasPersistentFields());
    EXPECT_EQ(errors.fieldByName("cderro").asString(), "EST59000_1");
    EXPECT_EQ(errors.data(), packet);

    // Fields taken from a packet last only until the next load, which replaces them; persistent
    // fields would have stayed.
    packet.fields = {text("OTHER", 5)};
    packet.rows = {{"a"}, {"b"}};
    errors.setData(packet);
    EXPECT_EQ(errors.fieldCount(), 1);
    EXPECT_EQ(errors.findField("CDERRO"), nullptr);
}

TEST(RecordSetLoad, FieldsAreFoundByNameWhateverTheCaseOrAlphabetAndFollowAnAbandonedLoad)
{
    RecordSet set(QStringLiteral("cdsErros"));
    DataPacket first;
    first.fields = {text("CDERRO", 20), text("Descrição", 30)};
    first.rows = {{"EST59000_1", "primeira"}};
    set.setData(first);
    // The lookups pass the name as a plain literal, Latin-1, UTF-16 and UTF-8. Matching Ç with ç
    // needs Unicode case folding, since an ASCII-only comparison would miss it.
    EXPECT_EQ(set.fieldByName("cderro").asString(), "EST59000_1");
    EXPECT_EQ(set.fieldByName(QLatin1String("CdErro")).asString(), "EST59000_1");
    EXPECT_EQ(set.fieldByName(QStringLiteral("DESCRIÇÃO")).asString(), "primeira");
    EXPECT_EQ(set.fieldByName(u8"descrição").asString(), "primeira");
    // One name is a letter short and the other a character long, so a prefix match would be
    // caught.
    EXPECT_EQ(set.findField("CDERR"), nullptr);
    EXPECT_EQ(set.findField("CDERRO2"), nullptr);

    DataPacket second;
    second.fields = {text("OUTRO", 5)};
    second.rows = {{"a"}};
    // The exception comes from afterScroll, late in the load, when the second packet's fields had
    // to be in place already. setData lets it out, and name lookup must then follow the first
    // packet's fields again.
    set.afterScroll = [](RecordSet&) { throw platform::Abort{}; };
    EXPECT_THROW(set.setData(second), platform::Abort);
    EXPECT_NE(set.findField("cderro"), nullptr);
    EXPECT_EQ(set.findField("OUTRO"), nullptr);
}

TEST(RecordSetLifecycle, CreateEmptyAndClose)
{
    RecordSet set;
    addHeaderFields(set);
    // Declaring fields does not open the set, and navigation needs an open one.
    EXPECT_THROW(set.first(), platform::Error);
    int scrolls = 0;
    set.afterScroll = [&](RecordSet&) { ++scrolls; };
    set.createDataSet();
    EXPECT_EQ(set.state(), RecordState::Browse);
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(scrolls, 1);
    // Once the set is open, it can neither be created again nor gain fields, while loading another
    // packet is still allowed.
    EXPECT_THROW(set.createDataSet(), platform::Error);
    EXPECT_THROW(set.addField(text("X", 1)), platform::Error);

    set.setData(headerPacket());
    set.edit();
    set.fieldByName("CDFILIAL").setString("0002");
    set.post();
    // Drops the rows and the change log but keeps the set open, unlike close(), which makes it
    // inactive. The persistent fields outlive both.
    set.emptyDataSet();
    EXPECT_EQ(set.state(), RecordState::Browse);
    EXPECT_EQ(set.recordCount(), 0);
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_EQ(set.fieldCount(), 6);

    set.close();
    EXPECT_EQ(set.state(), RecordState::Inactive);
    EXPECT_FALSE(set.active());
    EXPECT_EQ(set.fieldCount(), 6);
}

TEST(RecordSetNavigation, WalksForwardAndBackAndScrollsOnlyWhenTheRecordChanges)
{
    Header h;
    QList<int> scrolledTo;
    h.set.afterScroll = [&](RecordSet& s) { scrolledTo.append(s.recNo()); };
    QStringList seen;
    // first() reports record 0 although the set already stands there. The last next() finds no
    // record after 2, so it only raises eof and fires no scroll.
    for (h.set.first(); !h.set.eof(); h.set.next())
        seen.append(h["NRCTRLMOVEST"].asString());
    EXPECT_EQ(seen, QStringList({"0000000001", "0000000002", "0000000003"}));
    EXPECT_EQ(scrolledTo, QList<int>({0, 1, 2}));

    h.set.next();
    EXPECT_EQ(scrolledTo.size(), 3) << "no further record";
    // At eof the current record is still 2, so one step back lands on 1 and not on 2.
    h.set.prior();
    EXPECT_EQ(h.set.recNo(), 1);
    // The first of these two steps reaches record 0; the second finds nothing before it and sets
    // bof.
    h.set.prior();
    h.set.prior();
    EXPECT_TRUE(h.set.bof());
    EXPECT_EQ(h.set.recNo(), 0);
    h.set.last();
    EXPECT_EQ(h.set.recNo(), 2);
    EXPECT_TRUE(h.set.eof());
    h.set.moveTo(1);
    EXPECT_EQ(h["NRCTRLMOVEST"].asString(), "0000000002");
    // With three records the last valid index is 2, and a refused move leaves the position alone.
    EXPECT_THROW(h.set.moveTo(3), platform::Error);
    EXPECT_EQ(h.set.recNo(), 1);
}

TEST(RecordSetNavigation, LocateMatchesExactlyOrIgnoringCaseAndStaysWhenNotFound)
{
    RecordSet errors;
    DataPacket packet;
    packet.fields = {text("CDERRO", 20), number("QT")};
    packet.rows = {{"lib00200_3", 1.0}, {"EST59000_2", 2.0}, {"EST59000_2", 3.0}};
    errors.setData(packet);
    // Starts away from the first record, so that a failed search that moved the set would show.
    errors.moveTo(2);
    EXPECT_FALSE(errors.locate("CDERRO", "LIB00200_3"));
    EXPECT_EQ(errors.recNo(), 2);
    // The field name is matched in either case anyway; the third argument concerns the value.
    EXPECT_TRUE(errors.locate("cderro", "LIB00200_3", true));
    EXPECT_EQ(errors.recNo(), 0);
    // The search runs from the top and does not continue from the current record: records 1 and 2
    // both match, and 1 is taken.
    EXPECT_TRUE(errors.locate("CDERRO", "EST59000_2"));
    EXPECT_EQ(errors.recNo(), 1) << "the first match";
    // An integer finds the stored double 3.0, so values are compared as numbers here and not by
    // their variant type.
    EXPECT_TRUE(errors.locate("QT", 3));
    EXPECT_EQ(errors.recNo(), 2);
    EXPECT_THROW(errors.locate("NOPE", "x"), platform::Error);
}

TEST(RecordSetEditing, InsertGoesAtTheCurrentRowAndAppendAtTheEnd)
{
    Header h;
    h.set.moveTo(1);
    h.set.insert();
    EXPECT_EQ(h.set.recNo(), 1);
    h["NRCTRLMOVEST"].setString("new");
    // Read before the post: the pending row already takes index 1 and pushes the old record 1 to
    // index 2.
    EXPECT_EQ(h.set.valueAt(1, 1), "new") << "the grid shows the new row in its place";
    EXPECT_EQ(h.set.valueAt(2, 1), "0000000002");
    h.set.post();
    h.set.append();
    // The posted insert made four records, 0 to 3, so the appended one gets index 4.
    EXPECT_EQ(h.set.recNo(), 4);
    h["NRCTRLMOVEST"].setString("end");
    h.set.post();
    EXPECT_EQ(column(h.set, "NRCTRLMOVEST"),
              QStringList({"0000000001", "new", "0000000002", "0000000003", "end"}));
    EXPECT_EQ(h.set.recNo(), 4);
}

TEST(RecordSetEditing, CancelDropsThePendingChangeAndReturnsToTheRecord)
{
    Header h;
    h.set.moveTo(2);
    h.set.edit();
    h["QTTOTLANCTO"].setFloat(99);
    h.set.cancel();
    EXPECT_DOUBLE_EQ(h["QTTOTLANCTO"].asFloat(), 7);
    h.set.insert();
    // Cancelling an insert removes the row it opened and goes back to the record that was current
    // before it, leaving nothing in the log.
    h.set.cancel();
    EXPECT_EQ(h.set.recNo(), 2);
    EXPECT_EQ(h.set.recordCount(), 3);
    EXPECT_EQ(h.set.changeCount(), 0);
}

TEST(RecordSetEditing, RevertPutsAPostedChangeBackAndDropsAPostedInsert)
{
    Header h;
    h.set.moveTo(2);
    h.set.edit();
    h["QTTOTLANCTO"].setFloat(99);
    h.set.post();
    // Unlike cancel(), this undoes a change that was already posted, and takes it out of the
    // change log as well.
    h.set.revertRecord();
    EXPECT_DOUBLE_EQ(h["QTTOTLANCTO"].asFloat(), 7);
    EXPECT_EQ(h.set.changeCount(), 0);

    h.set.append();
    h["NRCTRLMOVEST"].setString("new");
    h.set.post();
    // The posted insert exists only in the log, so reverting it removes the record, and the set
    // falls back to the last remaining one, index 2.
    h.set.revertRecord();
    EXPECT_EQ(h.set.recordCount(), 3);
    EXPECT_EQ(h.set.recNo(), 2);
    EXPECT_EQ(h.set.changeCount(), 0);
    EXPECT_TRUE(h.set.changePacket().changes.isEmpty());
}

TEST(RecordSetEditing, EditOnAnEmptyRecordSetStartsAnInsert)
{
    RecordSet set(QStringLiteral("cdsItemAcabado"));
    addHeaderFields(set);
    set.createDataSet();
    QStringList events;
    set.beforeInsert = [&](RecordSet&) { events << "beforeInsert"; };
    set.afterInsert = [&](RecordSet& s) {
        events << "afterInsert";
        // A value set in afterInsert belongs to the new record and is posted with it, which makes
        // this event a place for defaults.
        s.fieldByName("CDFILIAL").setString("0001");
    };
    set.beforeEdit = [&](RecordSet&) { events << "beforeEdit"; };
    // With no record to edit, the set opens an insert instead, so only the insert events fire and
    // beforeEdit stays silent.
    set.edit();
    EXPECT_EQ(set.state(), RecordState::Insert);
    EXPECT_EQ(events, QStringList({"beforeInsert", "afterInsert"}));
    set.post();
    EXPECT_EQ(set.recordCount(), 1);
    EXPECT_EQ(set.fieldByName("CDFILIAL").asString(), "0001");
}

TEST(RecordSetEditing, NavigatingWhileEditingPostsFirst)
{
    Header h;
    int posts = 0;
    h.set.beforePost = [&](RecordSet&) { ++posts; };
    h.set.edit();
    h["QTTOTLANCTO"].setFloat(8);
    // The pending edit is posted before the move, so beforePost runs once and the 8 lands in
    // record 0 while record 1 becomes current.
    h.set.next();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(h.set.state(), RecordState::Browse);
    EXPECT_EQ(h.set.recNo(), 1);
    EXPECT_EQ(h.set.valueAt(0, 3), 8.0);
}

TEST(RecordSetEditing, RemoveMovesToTheNextRecordOrThePreviousAtTheEnd)
{
    Header h;
    int scrolls = 0;
    h.set.afterScroll = [&](RecordSet&) { ++scrolls; };
    h.set.moveTo(1);
    h.set.remove();
    EXPECT_EQ(h["NRCTRLMOVEST"].asString(), "0000000003");
    // Record 1 is now the last of two, so after this delete there is no next record and the set
    // steps back to 0.
    h.set.remove();
    EXPECT_EQ(h["NRCTRLMOVEST"].asString(), "0000000001");
    EXPECT_TRUE(h.set.eof());
    h.set.remove();
    EXPECT_TRUE(h.set.isEmpty());
    EXPECT_EQ(h.set.recNo(), -1);
    EXPECT_EQ(scrolls, 1 + 3) << "the move, then one after each delete";
    EXPECT_THROW(h.set.remove(), platform::Error);
}

namespace {

// Stands in for a visible control and writes down the calls it receives in order. log has no
// default, so a test must set it before the link is added.
struct Control : DataLink {
    QStringList* log;
    // Plays the part of text typed but not yet written to the field; it runs when the set asks its
    // links to update the record.
    std::function<void()> pending;
    void dataChanged() override { log->append("data"); }
    void stateChanged() override { log->append("state"); }
    void updateRecord() override
    {
        log->append("update");
        if (pending)
            pending();
    }
};

} // namespace

TEST(DataSourceLinks, ReportStateChangesAndWritePendingTextBeforePost)
{
    Header h;
    QStringList log;
    QList<RecordState> states;
    DataSource source("dtsPadrao", &h.set);
    source.onStateChange = [&](DataSource& s) { states.append(s.state()); };
    Control control;
    control.log = &log;
    // The text uses a decimal comma, and asString() gives it back in the same form in beforePost.
    control.pending = [&] { h["QTTOTLANCTO"].setText("3,5"); };
    source.addLink(&control);
    ASSERT_EQ(h.set.dataSources(), QList<DataSource*>({&source}));

    h.set.beforePost = [&](RecordSet& s) {
        log.append("beforePost " + s.fieldByName("QTTOTLANCTO").asString());
    };
    h.set.edit();
    h.set.post();
    EXPECT_EQ(states, QList<RecordState>({RecordState::Edit, RecordState::Browse}));
    // edit() logs "state". post() then asks for pending text, which logs "update"; writing the
    // field logs "data"; only after that does beforePost run, so it already sees 3,5. What follows
    // the post is left out of the comparison.
    EXPECT_EQ(log.mid(0, 4), QStringList({"state", "update", "data", "beforePost 3,5"}));
    EXPECT_EQ(h.set.changeCount(), 1);
}

TEST(DataSourceLinks, DisabledControlsAreRefreshedOnceWhenTheLastResumes)
{
    Header h;
    QStringList log;
    DataSource source("dtsPadrao", &h.set);
    Control control;
    control.log = &log;
    source.addLink(&control);
    // The calls nest, so it takes two enableControls() to undo these two; after the first one the
    // controls are still disabled.
    h.set.disableControls();
    h.set.disableControls();
    for (h.set.first(); !h.set.eof(); h.set.next()) {
        h.set.edit();
        h["VRUNILANCTO"].setFloat(1);
        h.set.post();
    }
    h.set.enableControls();
    EXPECT_TRUE(h.set.controlsDisabled());
    // One "update" for each of the three posts and no refresh in between. Without that request,
    // text still sitting in a control would be missing from the posted record.
    EXPECT_EQ(log, QStringList({"update", "update", "update"}))
        << "posting still asks for pending text";
    h.set.enableControls();
    EXPECT_FALSE(h.set.controlsDisabled());
    EXPECT_EQ(log, QStringList({"update", "update", "update", "state", "data"}));
}

TEST(DataSourceLinks, FollowTheirRecordSetAndLeaveIt)
{
    // Held by pointer so that the set can be destroyed while the data source still refers to it.
    auto set = std::make_unique<RecordSet>();
    DataSource source("dts");
    EXPECT_EQ(source.state(), RecordState::Inactive);
    source.setDataSet(set.get());
    addHeaderFields(*set);
    set->createDataSet();
    EXPECT_EQ(source.state(), RecordState::Browse);
    {
        // The inner scope ends this data source early, and its destructor must take it off the
        // set's list, or the set would later notify a dead object.
        DataSource other("other", set.get());
        EXPECT_EQ(set->dataSources().size(), 2);
    }
    EXPECT_EQ(set->dataSources().size(), 1);
    // The set goes first this time, so it has to clear the pointer in the data source that
    // remains.
    set.reset();
    EXPECT_EQ(source.dataSet(), nullptr);
}

TEST(CalculatedFields, AreComputedForEveryRecordReadAndWritableOnlyThere)
{
    RecordSet items;
    items.addField(text("CDPRODUTO", 10));
    // The second argument makes the field calculated: it is filled by onCalcFields and is not part
    // of the packet.
    items.addField(flag("STATUS", true));
    QStringList flagged = {"P2"};
    QStringList computedFor;
    items.onCalcFields = [&](RecordSet& s) {
        const QString product = s.fieldByName("CDPRODUTO").asString();
        // Records each computation, which lets the test tell when values are computed and for
        // which record.
        computedFor.append(product);
        s.fieldByName("STATUS").setBoolean(flagged.contains(product));
    };
    DataPacket packet;
    packet.fields = {text("CDPRODUTO", 10)};
    packet.rows = {{"P1"}, {"P2"}, {"P3"}};
    items.setData(packet);
    EXPECT_EQ(computedFor, QStringList({"P1"})) << "the current record after the load";
    EXPECT_FALSE(items.fieldByName("STATUS").asBoolean());

    computedFor.clear();
    // Reading another record's calculated value runs the handler for that record, with its own
    // values visible through fieldByName, and the current record stays at 0.
    EXPECT_EQ(items.valueAt(1, 1), true);
    EXPECT_EQ(items.displayTextAt(2, 1), "False");
    EXPECT_EQ(computedFor, QStringList({"P2", "P3"}));
    EXPECT_EQ(items.recNo(), 0);

    items.next();
    EXPECT_TRUE(items.fieldByName("STATUS").asBoolean());
    EXPECT_THROW(items.fieldByName("STATUS").setBoolean(false), platform::Error);
    items.edit();
    // Edit state makes no difference; a calculated field accepts a value only while onCalcFields
    // runs.
    EXPECT_THROW(items.fieldByName("STATUS").setBoolean(false), platform::Error);
    // P9 is not in flagged, so the recomputed STATUS turns from true to false.
    items.fieldByName("CDPRODUTO").setString("P9");
    items.post();
    EXPECT_FALSE(items.fieldByName("STATUS").asBoolean()) << "recomputed after the post";

    // The calculated field appears neither in the data nor in the change log, so it never travels
    // with the packet.
    EXPECT_EQ(items.data().fields.size(), 1);
    EXPECT_EQ(items.changePacket().changes[0].newValues, QVariantMap({{"CDPRODUTO", "P9"}}));
}
