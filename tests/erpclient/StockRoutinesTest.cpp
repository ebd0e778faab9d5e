#include "erpclient/StockRoutines.h"

#include "HeadlessFixture.h"
#include "StubServer.h"
#include "erpclient/Session.h"
#include "erpclient/TNetConnection.h"
#include "platform/data/WireValue.h"

#include <QJsonArray>

using namespace erpclient;
using platform::data::DataPacket;
using platform::data::FieldDef;

namespace {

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

class StockRoutinesTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        session().clear();
        netEstoque.ServerName = netInfoProd.ServerName = "Est00000.rdmEstoque";
        netEstoque.ThrowException = netInfoProd.ThrowException = false;
        for (TNetConnection* net : {&netEstoque, &netInfoProd}) {
            net->Host = "127.0.0.1";
            net->Port = server.port();
        }
    }

    void answer(const QByteArray& json)
    {
        std::lock_guard lock(mutex);
        nextAnswer = json;
    }

    std::mutex mutex;
    QByteArray nextAnswer;
    StubServer server{[this](const httplib::Request&, httplib::Response& response) {
        std::lock_guard lock(mutex);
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
    ASSERT_EQ(args.size(), 11);
    EXPECT_EQ(args[0].toString(), "0001");
    EXPECT_EQ(args[3].toString(), "000010");
    EXPECT_EQ(platform::data::fromWire(args[6]).toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(args[7].toString(), "0000000123");
    EXPECT_EQ(args[9].toInt(), 2);
    EXPECT_EQ(args[10].toInt(), -1);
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
        backend.clearLog();
        answer(c.answer);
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
    cdsItemRetAcab.post();

    DataPacket origin;
    origin.fields = {textField("CDALMOXARIFE", 6), textField("CDLOCALESTOQ", 6),
                     textField("NRLOTEESTQ", 10)};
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
    EXPECT_EQ(args[1].toString(), "0000000007");
    EXPECT_EQ(args[2].toDouble(), 2.5);
    EXPECT_EQ(args[4].toString(), "") << "no warehouse yet: to be found";
    EXPECT_EQ(args[6].toString(), "L1");
}

} // namespace
