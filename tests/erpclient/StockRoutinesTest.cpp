/*
 * Checks the stock routines from the call down to the JSON request, with a stub server that gives
 * whatever answer the test has set last. Results, messages shown through the headless backend and
 * the number of requests are compared. The count matters most for positions read ahead: it tells
 * whether a read was answered from what was kept or had to ask the server. A test must set its
 * answer before the call that will fetch it.
 */
#include "erpclient/StockRoutines.h"

#include "HeadlessFixture.h"
#include "StubServer.h"
#include "erpclient/Session.h"
#include "erpclient/TMessages.h"
#include "erpclient/TNetConnection.h"
#include "platform/data/Abort.h"
#include "platform/data/WireValue.h"

#include <QJsonArray>

using namespace erpclient;
using platform::data::DataPacket;
using platform::data::FieldDef;

namespace {

// Wraps a result as the server would send it. The empty "args" means that nothing is written back
// to the caller's arguments.
QByteArray answerWith(const QVariant& result)
{
    return QJsonDocument(
               QJsonObject{{"result", platform::data::toWire(result)}, {"args", QJsonArray{}}})
        .toJson(QJsonDocument::Compact);
}

FieldDef textField(const char* name, int size)
{
    FieldDef def;
    def.name = name;
    def.size = size;
    return def;
}

// Adds two connections to the headless application, both aimed at the same stub, so requests made
// through either one are counted together.
class StockRoutinesTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        session().clear();
        netEstoque.ServerName = netInfoProd.ServerName = "Est00000.rdmEstoque";
        // Server errors come back as values here, which leaves it to the routines to show the
        // message and abort.
        netEstoque.ThrowException = netInfoProd.ThrowException = false;
        for (TNetConnection* net : {&netEstoque, &netInfoProd}) {
            net->Host = "127.0.0.1";
            net->Port = server.port();
        }
    }

    // The answer stays in force for every later request until it is replaced.
    void answer(const QByteArray& json)
    {
        std::lock_guard lock(mutex);
        nextAnswer = json;
    }

    int requests()
    {
        std::lock_guard lock(mutex);
        return requestCount;
    }

    // Guards the answer and the counter, which the server's handler and the test body both use.
    // These three members are declared before the server so that they are still alive while it
    // shuts down.
    std::mutex mutex;
    QByteArray nextAnswer;
    int requestCount = 0;
    StubServer server{[this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex);
        ++requestCount;
        StubServer::reply(response, nextAnswer);
    }};
    TNetConnection netEstoque, netInfoProd;
};

TEST_F(StockRoutinesTest, StockPositionSendsItsArgumentsInOrderAndGivesThePacket)
{
    DataPacket position;
    position.fields = {textField("CDPRODUTO", 10)};
    position.rows = {{"0000000001"}};
    answer(answerWith(QVariant::fromValue(position)));

    const DataPacket got =
        Consulta_PosEstLanc(netEstoque, "0001", "0000000001", "000001", "000010", " ", " ",
                            QDateTime(QDate(2024, 3, 5), QTime()), "0000000123", "0001", 2, -1);
    EXPECT_EQ(got.rows, position.rows);
    const QJsonObject request = server.lastRequest();
    EXPECT_EQ(request["module"].toString(), "Est00000.rdmEstoque");
    EXPECT_EQ(request["method"].toString(), "ConsultaPosEstLanc");
    const QJsonArray args = request["args"].toArray();
    // Each parameter after the connection becomes one argument, so positions count from the
    // branch: 3 is the location, 6 the date, 9 the cost type and 10 the option.
    ASSERT_EQ(args.size(), 11);
    EXPECT_EQ(args[0].toString(), "0001");
    EXPECT_EQ(args[3].toString(), "000010");
    EXPECT_EQ(platform::data::fromWire(args[6]).toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(args[7].toString(), "0000000123");
    EXPECT_EQ(args[9].toInt(), 2);
    EXPECT_EQ(args[10].toInt(), -1);
}

DataPacket positionOf(const char* product)
{
    DataPacket position;
    position.fields = {textField("CDPRODUTO", 10)};
    position.rows = {{QString::fromLatin1(product)}};
    return position;
}

// Two reads built here differ in the product alone, so the product decides which kept answer
// belongs to which read.
StockPositionRead readOf(const char* product)
{
    return {"0002", product, " ", " ", " ", " ", QDateTime(QDate(2024, 3, 5), QTime()),
            "",     "0002",  2,   -1};
}

// Goes through the ordinary routine with the fields spelled out. Kept positions must therefore be
// found from the plain arguments, without the caller knowing about a prefetch.
DataPacket readAlone(TNetConnection& net, const StockPositionRead& r)
{
    return Consulta_PosEstLanc(net, r.branch, r.product, r.warehouse, r.location, r.lot, r.subLot,
                               r.date, r.postingNumber, r.postingBranch, r.costType, r.option);
}

TEST_F(StockRoutinesTest, PrefetchedPositionsAnswerTheSameReadsOnlyUntilAnotherCallOrTheEnd)
{
    // A prefetch is answered with a list that holds one packet per read, in the order the reads
    // were given.
    answer(answerWith(
        QVariantList{QVariant::fromValue(positionOf("A")), QVariant::fromValue(positionOf("B"))}));
    {
        const StockPositionPrefetch prefetch(netEstoque, {readOf("A"), readOf("B")});
        const QJsonObject request = server.lastRequest();
        EXPECT_EQ(request["method"].toString(), "ConsultaPosEstLancLista");
        // All reads travel as one packet in the first argument, with a row for each read. Columns
        // follow the argument order, so column 1 is the product and column 9 the cost type.
        const DataPacket sent =
            platform::data::fromWire(request["args"].toArray()[0]).value<DataPacket>();
        ASSERT_EQ(sent.rows.size(), 2);
        EXPECT_EQ(sent.rows[1][1].toString(), "B");
        EXPECT_EQ(sent.rows[1][9].toDouble(), 2);
        const int afterPrefetch = requests();

        // Asking for B before A shows that kept answers are matched by their arguments and not by
        // their order, and the unchanged count shows that neither read reached the server.
        EXPECT_EQ(readAlone(netEstoque, readOf("B")), positionOf("B"));
        EXPECT_EQ(readAlone(netEstoque, readOf("A")), positionOf("A"));
        EXPECT_EQ(requests(), afterPrefetch);

        // a read with other arguments asks, and what was kept still holds after it
        answer(answerWith(QVariant::fromValue(positionOf("C"))));
        StockPositionRead other = readOf("A");
        other.warehouse = "01";
        EXPECT_EQ(readAlone(netEstoque, other), positionOf("C"));
        EXPECT_EQ(readAlone(netEstoque, readOf("A")), positionOf("A"));
        EXPECT_EQ(requests(), afterPrefetch + 1);

        // any other call may have moved stock (a read on another connection too): the kept
        // answers go
        answer(answerWith(QVariant::fromValue(positionOf("Z"))));
        EXPECT_EQ(readAlone(netInfoProd, readOf("B")), positionOf("Z"));
        // The read through netInfoProd dropped the kept answers, so B now comes from the server as
        // "Z" instead of "B".
        EXPECT_EQ(readAlone(netEstoque, readOf("B")), positionOf("Z"));
        answer(answerWith(QVariant()));
        HabilitaOperador(netEstoque, "0002", "ADMIN", " ", " ");
        answer(answerWith(QVariant::fromValue(positionOf("A2"))));
        EXPECT_EQ(readAlone(netEstoque, readOf("A")), positionOf("A2"));
        // The five requests since the prefetch are the read with another warehouse, B through each
        // of the two connections, the operator check, and A once more.
        EXPECT_EQ(requests(), afterPrefetch + 5);
    }
    answer(answerWith(QVariantList{QVariant::fromValue(positionOf("B"))}));
    {
        // Ends at once. What it kept must go with it, or the next read would still give the old
        // "B".
        const StockPositionPrefetch prefetch(netEstoque, {readOf("B")});
    }
    answer(answerWith(QVariant::fromValue(positionOf("B2"))));
    EXPECT_EQ(readAlone(netEstoque, readOf("B")), positionOf("B2")) << "after its end";
}

TEST_F(StockRoutinesTest, AQuestionInBetweenDropsThePositionsReadAhead)
{
    answer(answerWith(
        QVariantList{QVariant::fromValue(positionOf("A")), QVariant::fromValue(positionOf("B"))}));
    const StockPositionPrefetch prefetch(netEstoque, {readOf("A"), readOf("B")});
    // Proves that the prefetch had worked, so the extra request for B further down can only come
    // from the question.
    EXPECT_EQ(readAlone(netEstoque, readOf("A")), positionOf("A"));
    const int beforeQuestion = requests();

    // The expected question has to be registered before it is asked; the fixture's teardown checks
    // that it was used up.
    backend.expectQuestion("Continua?", platform::ui::DialogResult::Yes);
    // The entry pairs a key with a text, split at the bar. ShowMsg is given the key "Pergunta",
    // and the backend sees "Continua?".
    TMessages({"Pergunta|Continua?"})
        .ShowMsg("Pergunta", MsgDlgType::Confirmation, platform::ui::Buttons::YesNo);

    answer(answerWith(QVariant::fromValue(positionOf("B2"))));
    EXPECT_EQ(readAlone(netEstoque, readOf("B")), positionOf("B2"));
    EXPECT_EQ(requests(), beforeQuestion + 1);
}

TEST_F(StockRoutinesTest, AFailedPrefetchLeavesEachReadToAskAndReportOnItsOwn)
{
    answer(R"({"error":{"message":"Operador X sem acesso à filial 0002: consulta recusada."}})");
    const StockPositionPrefetch prefetch(netEstoque, {readOf("A")});
    // The failed prefetch must stay silent. Otherwise the clerk would see the same error twice,
    // once for the prefetch and once for the read itself.
    EXPECT_TRUE(backend.errors().isEmpty());
    EXPECT_THROW(readAlone(netEstoque, readOf("A")), platform::Abort);
    EXPECT_EQ(backend.errors(),
              QStringList{"Operador X sem acesso à filial 0002: consulta recusada."});
    // One request for the prefetch and one for the read that followed it.
    EXPECT_EQ(requests(), 2);
}

TEST_F(StockRoutinesTest, OperatorRightIsRefusedWithAMessage)
{
    const struct {
        const char* name;
        QByteArray answer;
        bool allowed;
        QString message;
    } cases[] = {
        {"allowed", answerWith(QVariant()), true, ""},
        {"refused",
         R"({"error":{"message":"Operador OPER sem permissão para o almoxarifado 000002 da filial 0001."}})",
         false, "Operador OPER sem permissão para o almoxarifado 000002 da filial 0001."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log so that each case is compared with its own messages alone.
        backend.clearLog();
        answer(c.answer);
        // A refusal aborts the action inside dispatch, which then returns false; an action that
        // runs to its end returns true.
        EXPECT_EQ(app.dispatch([&] { HabilitaOperador(netEstoque, "0001", "OPER", "000002", ""); }),
                  c.allowed);
        EXPECT_EQ(backend.errors(), c.allowed ? QStringList{} : QStringList{c.message});
    }
    const QJsonArray args = server.lastRequest()["args"].toArray();
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[1].toString(), "OPER");
    EXPECT_EQ(args[2].toString(), "000002");
}

TEST_F(StockRoutinesTest, StockOriginFillsTheCurrentItemAndLeavesItInEdit)
{
    platform::data::RecordSet cdsItemRetAcab("cdsItemRetAcab");
    for (auto [name, size] :
         {std::pair{"CDPRODUTO", 10}, {"CDALMOXARIFE", 6}, {"CDLOCALESTOQ", 6}, {"NRLOTEESTQ", 10}})
        cdsItemRetAcab.addField(textField(name, size));
    FieldDef quantity;
    quantity.name = "QTTOTLANCTO";
    quantity.type = platform::data::FieldType::Float;
    cdsItemRetAcab.addField(quantity);
    cdsItemRetAcab.createDataSet();
    cdsItemRetAcab.append();
    cdsItemRetAcab.fieldByName("CDPRODUTO").setString("0000000007");
    cdsItemRetAcab.fieldByName("NRLOTEESTQ").setString("L1");
    cdsItemRetAcab.fieldByName("QTTOTLANCTO").setFloat(2.5);
    // Posting takes the record out of its insert state, so the Edit state checked below must come
    // from the routine.
    cdsItemRetAcab.post();

    DataPacket origin;
    origin.fields = {textField("CDALMOXARIFE", 6), textField("CDLOCALESTOQ", 6),
                     textField("NRLOTEESTQ", 10)};
    // The third column is null on purpose: a null in the answer must not erase the lot "L1"
    // already on the item.
    origin.rows = {{"000001", "000010", QVariant()}};
    answer(answerWith(QVariant::fromValue(origin)));

    DescEstoqProdCli(netEstoque, netInfoProd, "0001", cdsItemRetAcab,
                     {false, true, false, false, true, true, false, false, false}, {}, {});

    EXPECT_EQ(cdsItemRetAcab.state(), platform::data::RecordState::Edit);
    EXPECT_EQ(cdsItemRetAcab.fieldByName("CDALMOXARIFE").asString(), "000001");
    EXPECT_EQ(cdsItemRetAcab.fieldByName("CDLOCALESTOQ").asString(), "000010");
    EXPECT_EQ(cdsItemRetAcab.fieldByName("NRLOTEESTQ").asString(), "L1") << "null keeps the value";
    const QJsonArray args = server.lastRequest()["args"].toArray();
    ASSERT_EQ(args.size(), 8);
    // Product, quantity and lot are read from the current record, so the item must be positioned
    // and filled before the routine is called.
    EXPECT_EQ(args[1].toString(), "0000000007");
    EXPECT_EQ(args[2].toDouble(), 2.5);
    EXPECT_EQ(args[4].toString(), "") << "no warehouse yet: to be found";
    EXPECT_EQ(args[6].toString(), "L1");
}

} // namespace
