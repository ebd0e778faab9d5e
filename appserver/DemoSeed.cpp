/*
 * Fills an empty database with a small, coherent demonstration company. A seeder inserts master
 * data first, then posts opening stock and purchases, and finally withdrawals that consume
 * components and bring in finished products. The order matters: postings draw their numbers from
 * counters created with the branches, and withdrawals read back both the stored compositions and
 * the balances left by earlier postings. Dates are offsets from one given day, so the data keeps
 * its shape whenever it is seeded. Everything the seeder writes goes into one transaction, and the
 * revaluation follows after the commit.
 */
#include "DemoSeed.h"

#include "PacketQuery.h"
#include "PasswordHash.h"
#include "Schema.h"
#include "StockLedger.h"
#include "StockPosition.h"
#include "StockRevaluation.h"
#include "WriteTransaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <limits>
#include <platform/data/Abort.h>

namespace appserver {
namespace {

// A single space is the stored code for "no warehouse", "no location" or "no lot". It is a real
// key value and differs from an empty string, so the stock keys built here must use it
// consistently.
const QString blank = QStringLiteral(" ");

// One product of the catalogue. A product may keep its stock under another one: 000018, a box of
// 100 screws, has stock product 000010 and factor 100, so one box moves 100 units of 000010.
struct ProductRow {
    const char* code;
    const char* tree;
    const char* name;
    const char* unit;
    const char* stockProduct; ///< empty: the product itself
    // Stock units in one unit of this product. It is 1 for products that are their own stock
    // product, and it must not be zero because posting() divides by it.
    double factor;
    const char* controlsStock;
    const char* segment;
};

// codes follow the picture 99.999.9999: 01 raw materials, 02 parts, 03 finished, 04 packaging
const ProductRow products[] = {
    {"000001", "010010001", "Chapa de aço carbono 2 mm", "KG", "", 1, "S", "IND"},
    {"000002", "010010002", "Tubo de aço 1 polegada", "M", "", 1, "S", "IND"},
    {"000003", "010010003", "Chapa de MDF 15 mm", "M2", "", 1, "S", "IND"},
    {"000004", "010010004", "Tinta esmalte azul", "L", "", 1, "S", "IND"},
    {"000005", "010010005", "Verniz incolor", "L", "", 1, "S", "IND"},
    {"000006", "010020001", "Tecido de algodão cru", "M", "", 1, "S", "IND"},
    {"000007", "010020002", "Espuma D28", "KG", "", 1, "S", "IND"},
    {"000010", "020010001", "Parafuso sextavado M8", "UN", "", 1, "S", "IND"},
    {"000011", "020010002", "Porca sextavada M8", "UN", "", 1, "S", "IND"},
    {"000012", "020010003", "Arruela lisa 8 mm", "UN", "", 1, "S", "IND"},
    {"000013", "020010004", "Dobradiça de aço 3 polegadas", "UN", "", 1, "S", "IND"},
    {"000014", "020010005", "Puxador de alumínio", "UN", "", 1, "S", "IND"},
    {"000015", "020010006", "Rodízio giratório 50 mm", "UN", "", 1, "S", "IND"},
    {"000016", "020010007", "Cola de contato", "L", "", 1, "N", "IND"},
    {"000017", "020010008", "Etiqueta de identificação", "UN", "", 1, "S", "IND"},
    {"000018", "020010009", "Parafuso sextavado M8 caixa com 100", "CX", "000010", 100, "S", "IND"},
    {"000019", "020010010", "Fita de borda PVC", "M", "", 1, "S", "IND"},
    {"000020", "040010001", "Caixa de papelão 60x40", "UN", "", 1, "S", "IND"},
    {"000021", "040010002", "Filme plástico estirável", "KG", "", 1, "S", "IND"},
    {"000030", "030010001", "Mesa de escritório 120 cm", "UN", "", 1, "S", "IND"},
    {"000031", "030010002", "Cadeira estofada", "UN", "", 1, "S", "IND"},
    {"000032", "030010003", "Armário de aço 2 portas", "UN", "", 1, "S", "IND"},
    {"000033", "030010004", "Prateleira de MDF", "UN", "", 1, "S", "IND"},
    {"000034", "030010005", "Banqueta de madeira", "UN", "", 1, "S", "COM"},
    {"000035", "030010006", "Kit de fixação M8", "KIT", "", 1, "S", "IND"},
    {"000036", "030010007", "Kit de fixação M8 pacote com 10", "PCT", "000035", 10, "S", "IND"},
    {"000037", "030010008", "Painel decorativo sob encomenda", "UN", "", 1, "N", "IND"},
};

// One line of a bill of materials: the quantity of the component, in the component's own unit,
// that goes into one unit of the finished product.
struct ComponentRow {
    const char* finished;
    const char* component;
    double quantity;
};

// in composition order
const ComponentRow compositions[] = {
    {"000030", "000003", 1.5}, {"000030", "000002", 4},    {"000030", "000010", 8},
    {"000030", "000011", 8},   {"000030", "000012", 8},    {"000030", "000004", 0.2},
    {"000030", "000020", 1},   {"000030", "000021", 0.2},  {"000031", "000002", 3},
    {"000031", "000006", 1.2}, {"000031", "000007", 0.8},  {"000031", "000015", 5},
    {"000031", "000010", 6},   {"000031", "000017", 1},    {"000031", "000021", 0.1},
    {"000032", "000001", 18},  {"000032", "000013", 4},    {"000032", "000014", 2},
    {"000032", "000018", 0.2}, {"000032", "000004", 0.5},  {"000032", "000011", 20},
    {"000032", "000012", 20},  {"000032", "000020", 1},    {"000032", "000021", 0.3},
    {"000032", "000005", 0.1}, {"000032", "000015", 4},    {"000032", "000017", 1},
    {"000033", "000003", 0.8}, {"000033", "000016", 0.05}, {"000033", "000019", 3},
    {"000034", "000003", 0.3}, {"000035", "000010", 10},   {"000035", "000011", 10},
    {"000035", "000012", 10},  {"000036", "000018", 1},    {"000036", "000011", 100},
    {"000036", "000012", 100}, {"000037", "000003", 1},    {"000037", "000004", 0.1},
};

// opening stock of the components: quantity (stock unit) and unit cost
struct OpeningRow {
    const char* product;
    double quantity;
    double cost;
};

// The products listed here all stock under their own code with factor 1, which lets stock() use
// the same quantity and cost for product unit and stock unit. A product with another stock product
// would need its factor applied there.
const OpeningRow openings[] = {
    {"000001", 900, 7.80},  {"000002", 600, 21.50}, {"000003", 300, 38.90}, {"000004", 80, 42.00},
    {"000005", 40, 35.00},  {"000006", 250, 18.75}, {"000007", 120, 26.40}, {"000010", 5000, 0.35},
    {"000011", 5000, 0.12}, {"000012", 5000, 0.05}, {"000013", 400, 6.90},  {"000014", 300, 9.80},
    {"000015", 500, 4.25},  {"000017", 1000, 0.08}, {"000019", 800, 1.10},  {"000020", 400, 3.60},
    {"000021", 90, 14.20},
};

class Seeder {
public:
    // Both arguments are kept as references, so they must outlive the seeder. seedDemo() creates
    // and runs it within one expression, which satisfies that.
    Seeder(QSqlDatabase& db, const DemoSeedOptions& options) : db_(db), options_(options) {}

    // The steps build on each other: branches() creates the counters that postings need,
    // catalogue() stores the compositions that withdrawal() reads, and stock() creates the lots
    // and balances that withdrawals use.
    void run()
    {
        company();
        branches();
        places();
        catalogue();
        operators();
        stock();
        withdrawals();
    }

private:
    QDate day(int offset) const { return options_.today.addDays(offset); }

    // Builds a parameterised INSERT with one question mark per column. Values are bound by
    // position, so both lists must have the same length and order. Table and column names go
    // straight into the statement and come from this code, not from input. A failed insert raises
    // an error naming the table, which ends the whole seeding.
    void insert(const char* table, const QStringList& columns, const QVariantList& values)
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery query(db_);
        query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QLatin1String(table), columns.join(u','), marks.join(u',')));
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw platform::Error(QStringLiteral("Semente: %1: %2")
                                      .arg(QLatin1String(table), query.lastError().text()));
    }

    void company()
    {
        insert("PARAMESTOQUE",
               {"CDEMPRESA", "IDLANCDTMEN", "NRDIASAJUS", "IDLANCDTMAI", "NRDIASAJUSPD",
                "NRDIASSAID", "NRDIASSAIDPD"},
               {"01", "S", 0.0, "S", 0.0, 10.0, 2.0});
        // The mask splits the nine digits of a product's tree code into groups of 2, 3 and 4:
        // 010010001 reads as 01.001.0001.
        insert("PICTURE", {"CDTIPOPICT", "DSMASCARA"}, {0, "99.999.9999"});
    }

    // Creates a branch together with its stock parameters and its counters. The processing date is
    // given in days relative to the seeding day, so -1 means yesterday. The parameter list must
    // hold 16 values in the order of the columns below, without the branch code.
    void branch(const char* code, const char* name, const char* segment, int processingOffset,
                const QVariantList& parameters, bool active = true)
    {
        insert("FILIAL",
               {"CDFILIAL", "NMFILIAL", "CDEMPRESA", "CDINSCMUNI", "CDINSCESTA", "CDSERIE",
                "CDSEGMER", "DTPROCESSA", "IDATIVO"},
               {code, name, "01", QStringLiteral("3550308%1").arg(QLatin1String(code)),
                QStringLiteral("1100%1").arg(QLatin1String(code)), "1", segment,
                day(processingOffset), active ? "S" : "N"});
        // The branch code fills the first column and the 16 given parameters follow, which makes
        // the 17 values the insert expects.
        QVariantList values{code};
        values += parameters;
        insert("PARAMFILIAL",
               {"CDFILIAL", "IDESTONLINE", "IDPERMESTNEG", "IDORDIMPLANT", "IDCTRLESTQ",
                "IDUTILLCESTQ", "IDUTILLOTE", "IDUTCODBARFI", "IDUTILALMOX", "CDTIPCUSTEST",
                "NRDIASSAIDPDFIL", "IDLANCDTMAIFIL", "NRDIASSAIDFIL", "IDLANCDTMENFIL",
                "IDPERMVISPOSEST", "CDALMOXPADRAO", "CDLOCESTPADRAO"},
               values);
        // Both counters start at 0 and nextNumber() raises before reading, so the first number of
        // each kind in a branch is 1. A branch without these rows could not number its postings.
        for (const char* kind : {"RETIRADA", "LANCTOEST"})
            insert("SEQUENCIA", {"CDFILIAL", "CDSEQUENCIA", "NRULTIMO"}, {code, kind, 0});
    }

    void branches()
    {
        // est. online, neg. stock, impl. order, controls stock, locations, lots, bar code,
        // warehouses, cost type, days after, after allowed, days before, before allowed,
        // stock visible, default warehouse, default location
        branch(
            "0001", "Matriz São Paulo", "IND", 0,
            {"S", "N", "N", "S", "S", "S", "N", "S", "01", 0.0, "N", 5.0, "S", "S", "01", "0101"});
        branch("0002", "Filial Campinas", "", -1,
               {"S", "S", "N", "S", "N", "N", "N", "N", "01", 0.0, "N", 0.0, "N", "S", " ", " "});
        branch("0003", "Filial Santos", "COM", 0,
               {"N", "N", "N", "N", "N", "N", "N", "N", "01", 0.0, "N", 0.0, "N", "N", " ", " "});
        branch("0004", "Filial Ribeirão Preto", "IND", -2,
               {"S", "N", "N", "S", "N", "N", "N", "S", "01", 3.0, "S", 2.0, "S", "N", "01", " "});
        branch(
            "0005", "Filial Sorocaba", "IND", 0,
            {"S", "N", "N", "S", "S", "N", "N", "S", "01", 0.0, "S", 0.0, "N", "S", "01", "0101"});
        branch("0006", "Filial Jundiaí", "IND", 0,
               {"S", "N", "N", "S", "N", "N", "N", "N", "01", 0.0, "N", 0.0, "N", "S", " ", " "},
               false);
        // The inventory of 0001 lies before all of its seeded postings, the earliest being 30 days
        // back. The one of 0005 falls between its withdrawal 8 days back and the optional one on
        // the seeding day.
        insert("INVENTARIO", {"CDFILIAL", "DTINVENTARIO", "IDSITUACAO"}, {"0001", day(-60), "F"});
        insert("INVENTARIO", {"CDFILIAL", "DTINVENTARIO", "IDSITUACAO"}, {"0005", day(-1), "P"});
    }

    void warehouse(const char* branch, const char* code, const char* name)
    {
        insert("ALMOXARIFADO", {"CDFILIAL", "CDALMOXARIFE", "DSALMOXARIFE"}, {branch, code, name});
    }

    void location(const char* branch, const char* warehouse, const char* code, const char* name)
    {
        insert("LOCALESTOQUE", {"CDFILIAL", "CDALMOXARIFE", "CDLOCALESTOQ", "DSLOCALESTOQ"},
               {branch, warehouse, code, name});
    }

    void places()
    {
        // the single-blank warehouse and location hold the stock of branches that use none
        for (const char* b : {"0001", "0002", "0003", "0004", "0005"}) {
            warehouse(b, " ", "Sem almoxarifado");
            location(b, " ", " ", "Sem localização");
        }
        warehouse("0001", "01", "Almoxarifado Central");
        warehouse("0001", "02", "Almoxarifado de Produção");
        warehouse("0001", "03", "Almoxarifado de Expedição");
        location("0001", "01", " ", "Sem localização");
        location("0001", "01", "0101", "Prateleira A1");
        location("0001", "01", "0102", "Prateleira A2");
        location("0001", "02", "0201", "Linha de montagem");
        location("0001", "02", "0202", "Estoque intermediário");
        location("0001", "03", "0301", "Doca de expedição");
        warehouse("0004", "01", "Almoxarifado Geral");
        warehouse("0004", "02", "Depósito Auxiliar");
        location("0004", "01", " ", "Sem localização");
        location("0004", "02", " ", "Sem localização");
        warehouse("0005", "01", "Almoxarifado Principal");
        location("0005", "01", "0101", "Corredor 1");
        location("0005", "01", "0102", "Corredor 2");
    }

    void catalogue()
    {
        // An empty stock product is stored as the product's own code, so the column is filled for
        // all of them. Names are decoded explicitly as UTF-8 because they contain accented
        // letters.
        for (const ProductRow& p : products) {
            insert("PRODUTO",
                   {"CDPRODUTO", "CDARVPROD", "NMPRODUTO", "SGUNIDADE", "CDPRODESTO", "VRFATOCONV",
                    "IDCNTRESTOQ", "CDSEGMER"},
                   {p.code, p.tree, QString::fromUtf8(p.name), p.unit,
                    *p.stockProduct ? p.stockProduct : p.code, p.factor, p.controlsStock,
                    p.segment});
            for (const char* b : {"0001", "0002", "0003", "0004", "0005"}) {
                // Exactly two pairs are inactive: the label 000017 in branch 0001 and the shelf
                // 000033 in branch 0004. No seeded withdrawal touches either pair, although 000017
                // still receives opening stock in 0001.
                const bool inactive = (qstrcmp(p.code, "000017") == 0 && qstrcmp(b, "0001") == 0) ||
                                      (qstrcmp(p.code, "000033") == 0 && qstrcmp(b, "0004") == 0);
                insert("PRODFILIAL", {"CDFILIAL", "CDPRODUTO", "IDATIVO"},
                       {b, p.code, inactive ? "N" : "S"});
            }
        }
        QHash<QString, int> order;
        for (const ComponentRow& c : compositions) {
            // The counter of a finished product starts at 0 on first use, so its components get
            // 0001, 0002 and so on in table order. For 000030 this runs to 0008. The zero padding
            // makes the text sort like the number, which withdrawal() relies on when it orders by
            // this column.
            const int sequence = ++order[QLatin1String(c.finished)];
            insert("ITEMCOMPOS",
                   {"CDPRODACAB", "CDPRODUTO", "QTITEMCOMPOS", "NRSEQUE", "NRHRFABPROD",
                    "IDIMPPRODROT"},
                   {c.finished, c.component, c.quantity,
                    QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0')), "000030", "S"});
        }
        insert("TIPORETI", {"CDTIPORETI", "NMTIPORETI"}, {"01", "Produção normal"});
        insert("TIPORETI", {"CDTIPORETI", "NMTIPORETI"}, {"02", "Reprocesso"});
        insert("TIPORETI", {"CDTIPORETI", "NMTIPORETI"}, {"03", "Amostra para ensaio"});
        // Pairs the 27 products with 3 withdrawal types and skips one pair, which leaves 80 rows.
        for (const ProductRow& p : products)
            for (const char* type : {"01", "02", "03"})
                // the edge tape is not taken by normal production
                if (!(qstrcmp(p.code, "000019") == 0 && qstrcmp(type, "01") == 0))
                    insert("PRODTIPORETI", {"CDTIPORETI", "CDPRODUTO"}, {type, p.code});
    }

    void operators()
    {
        // Both operators share the password from the options, and only its hash is stored. ADMIN
        // carries the full access flag and therefore needs no rows in OPERALMOX, while ESTOQUE
        // depends on the rights listed below.
        insert("OPERADOR", {"CDOPERADOR", "NMOPERADOR", "DSSENHA", "IDACESSOTOTAL", "IDATIVO"},
               {"ADMIN", "Administrador do sistema",
                PasswordHash::make(options_.password, options_.iterations), "S", "S"});
        insert("OPERADOR", {"CDOPERADOR", "NMOPERADOR", "DSSENHA", "IDACESSOTOTAL", "IDATIVO"},
               {"ESTOQUE", "Almoxarife", PasswordHash::make(options_.password, options_.iterations),
                "N", "S"});
        // Each right names branch, warehouse and location, where an asterisk stands for all
        // locations of that warehouse. In branch 0001 this opens warehouse 01 fully but only
        // location 0201 of warehouse 02. Branch 0002 uses the blank warehouse, as its stock lies
        // there.
        const QVariantList rights[] = {
            {"0001", "01", "*"}, {"0001", "02", "0201"}, {"0002", " ", "*"}, {"0004", "01", "*"}};
        for (const QVariantList& right : rights)
            insert("OPERALMOX", {"CDOPERADOR", "CDFILIAL", "CDALMOXARIFE", "CDLOCALESTOQ"},
                   QVariantList{"ESTOQUE"} + right);
    }

    // Raises the branch's counter and reads it back as ten digits with leading zeros, so 7 becomes
    // 0000000007. Update and read are separate statements and belong in the same transaction,
    // which seedDemo() holds open around the whole run.
    QString nextNumber(const QString& branch, const char* kind)
    {
        QSqlQuery update(db_);
        update.prepare(QStringLiteral("UPDATE SEQUENCIA SET NRULTIMO = NRULTIMO + 1"
                                      " WHERE CDFILIAL = ? AND CDSEQUENCIA = ?"));
        update.addBindValue(branch);
        update.addBindValue(QLatin1String(kind));
        update.exec();
        SqlStatement read =
            runQuery(db_,
                     QStringLiteral("SELECT NRULTIMO FROM SEQUENCIA"
                                    " WHERE CDFILIAL = :b AND CDSEQUENCIA = :k"),
                     {{QStringLiteral(":b"), branch}, {QStringLiteral(":k"), QLatin1String(kind)}});
        read.next();
        return QStringLiteral("%1").arg(read.value(0).toLongLong(), 10, 10, QLatin1Char('0'));
    }

    // One item of a posting as the caller sees it, in the product's unit. posting() converts it to
    // the stock unit: 2 boxes with factor 100 at 35.00 each become 200 units at 0.35.
    struct Line {
        QString product;
        StockKey key;
        double quantity = 0; ///< product's unit
        double factor = 1;
        double unitValue = 0; ///< per product unit
    };

    // Writes a posting header, its items and their effect on the stock, and returns the new
    // number. Kind E is an entry; anything else is handled as an exit. The ledger collects all the
    // items and is planned and written once after the loop, so one posting is applied to the
    // balances as a whole.
    QString posting(const QString& branch, const QDate& date, const char* kind,
                    const char* moveType, const char* order, const QList<Line>& lines)
    {
        const QString number = nextNumber(branch, "LANCTOEST");
        insert("LANCTOEST", {"CDFILIAL", "NRLANCESTQ", "DTLANCESTQ", "IDTIPOLANC", "CDOPERADOR"},
               {branch, number, date, kind, "ADMIN"});
        const bool entry = qstrcmp(kind, "E") == 0;
        StockLedger ledger;
        int sequence = 0;
        for (const Line& line : lines) {
            // The value per product unit is divided by the factor to get the value per stock unit:
            // 35.00 for a box of 100 is 0.35 each. An entry then takes 0.35 x 1.08 = 0.378 as its
            // gross unit value.
            const double stockUnit = line.unitValue / line.factor;
            // entries cost 8% more gross (taxes); exits carry the position's gross cost
            const double grossUnit =
                entry ? stockUnit * 1.08
                      : StockPosition::balanceOn(db_, line.key, date).grossUnitCost;
            const PostingRecord record{
                {"CDFILIAL", branch},
                {"NRLANCESTQ", number},
                {"NRSEQUITEM", QStringLiteral("%1").arg(++sequence, 4, 10, QLatin1Char('0'))},
                {"CDPRODUTO", line.product},
                {"CDFILIMOVI", line.key.branch},
                {"IDTIPOMOVI", QLatin1String(moveType)},
                {"IDORDEMCLC", QLatin1String(order)},
                {"DTLANCMOVI", date},
                {"CDALMOXARIFE", line.key.warehouse},
                {"CDLOCALESTOQ", line.key.location},
                {"NRLOTEESTQ", line.key.lot},
                {"NRSUBLOTE", line.key.subLot},
                {"QTLANCTOEST", line.quantity * line.factor},
                {"QTTOTLANCTO", line.quantity},
                {"VRTOTLANCTO", line.quantity * line.unitValue},
                {"VRUNILANCTO", line.unitValue},
                {"VRLANCTOBRUT", grossUnit},
                {"VRLANCTOEST", stockUnit},
                {"CDPRODMOVI", line.key.stockProduct}};
            // Names and values are taken in the same pass over the record, so they stay paired
            // whatever order it iterates in. The ledger receives that same record, which keeps the
            // stored item and the stock movement in agreement.
            QStringList columns;
            QVariantList values;
            for (auto it = record.cbegin(); it != record.cend(); ++it) {
                columns << it.key();
                values << it.value();
            }
            insert("ITLANCTOEST", columns, values);
            ledger.add(record, entry, 1);
        }
        ledger.plan(db_);
        ledger.write(db_);
        return number;
    }

    // Looks a product up by code and raises for an unknown one, so callers need no check. The
    // reference points into the constant table and stays valid.
    const ProductRow& product(const QString& code) const
    {
        for (const ProductRow& p : products)
            if (code == QLatin1String(p.code))
                return p;
        throw platform::Error(QStringLiteral("Semente: produto %1 desconhecido.").arg(code));
    }

    // Gives the code under which a product's stock is kept: 000018 answers 000010, and 000010
    // answers itself.
    QString stockProductOf(const QString& code) const
    {
        const ProductRow& p = product(code);
        return QLatin1String(*p.stockProduct ? p.stockProduct : p.code);
    }

    // Registers a lot under the stock product's code, with its expiry counted in days from the
    // seeding day.
    void lot(const QString& branch, const QString& stockProduct, const QString& number,
             const QString& subLot, int expiryOffset)
    {
        insert("LOTEESTOQUE", {"CDFILIAL", "CDPRODUTO", "NRLOTEESTQ", "NRSUBLOTE", "DTVALILOTE"},
               {branch, stockProduct, number, subLot, day(expiryOffset)});
    }

    // where a branch keeps its components: lots only in the head office
    StockKey componentPlace(const QString& branch, const QString& stockProduct) const
    {
        // stock() puts components into the place given here and withdrawal() takes them from it,
        // so changing a branch's place moves both sides together. In 0001 the lot is derived from
        // the product: 000003 lies in lot MP000003, sub-lot 01.
        if (branch == QLatin1String("0001"))
            return {branch, stockProduct, "01", "0101", QStringLiteral("MP%1").arg(stockProduct),
                    "01"};
        if (branch == QLatin1String("0004"))
            return {branch, stockProduct, "01", blank, blank, blank};
        if (branch == QLatin1String("0005"))
            return {branch, stockProduct, "01", "0101", blank, blank};
        return {branch, stockProduct, blank, blank, blank, blank};
    }

    void stock()
    {
        // Each stocked branch gets all opening items 30 days back and a second purchase of two
        // products 15 days back. The purchase brings half the opening quantity at a 10% higher
        // cost: for 000003 that is 150 at 42.79 after 300 at 38.90, so the two entries differ in
        // price.
        for (const char* b : {"0001", "0002", "0004", "0005"}) {
            const QString branch = QLatin1String(b);
            QList<Line> opening;
            QList<Line> purchase;
            for (const OpeningRow& row : openings) {
                const StockKey key = componentPlace(branch, QLatin1String(row.product));
                if (branch == QLatin1String("0001"))
                    lot(branch, key.stockProduct, key.lot, key.subLot, 240);
                // Campinas runs short of foam, so its chairs drive the stock negative
                const double quantity =
                    branch == QLatin1String("0002") && qstrcmp(row.product, "000007") == 0
                        ? 1.0
                        : row.quantity;
                opening.append({QLatin1String(row.product), key, quantity, 1, row.cost});
                if (qstrcmp(row.product, "000003") == 0 || qstrcmp(row.product, "000010") == 0)
                    purchase.append(
                        {QLatin1String(row.product), key, row.quantity / 2, 1, row.cost * 1.1});
            }
            posting(branch, day(-30), "E", "1", "1", opening);
            posting(branch, day(-15), "E", "1", "1", purchase);
        }
        // a second place for MDF in the head office, so the origin has a choice
        const StockKey second{"0001", "000003", "02", "0202", "MP000003", "02"};
        lot("0001", "000003", "MP000003", "02", 300);
        posting("0001", day(-14), "E", "1", "1", {{"000003", second, 40, 1, 41.0}});
        // lots of the finished products made in the head office
        lot("0001", "000030", "L2026-001", "01", 180);
        lot("0001", "000030", "L2026-002", "01", 365);
        lot("0001", "000031", "L2026-010", "01", 200);
        lot("0001", "000031", "L2026-010", "02", 200);
        lot("0001", "000035", "KIT-0001", "01", 720);
    }

    // Produces a quantity of a finished product: one exit posting for its components, one entry
    // posting for the product, and a RETIPRODACAB row that ties both numbers together. The product
    // needs at least one composition row, because the first component is read below, and the
    // quantity must not be zero, because the total is divided by it.
    void withdrawal(const QString& branch, int offset, const QString& finished, double quantity,
                    const StockKey& entryPlace)
    {
        const QDate date = day(offset);
        QList<Line> components;
        double total = 0;
        // read the whole composition first: PostgreSQL drops a pending result on the next query
        QList<std::pair<QString, double>> composition;
        SqlStatement rows = runQuery(db_,
                                     QStringLiteral("SELECT CDPRODUTO, QTITEMCOMPOS FROM ITEMCOMPOS"
                                                    " WHERE CDPRODACAB = :p ORDER BY NRSEQUE"),
                                     {{QStringLiteral(":p"), finished}});
        while (rows.next())
            composition.append({rows.value(0).toString(), rows.value(1).toDouble()});
        for (const auto& [code, perUnit] : composition) {
            const ProductRow& p = product(code);
            const StockKey key = componentPlace(branch, stockProductOf(code));
            // The balance gives a cost per stock unit and the factor turns it into a cost per
            // component unit, matching itemQuantity. For a box of 100 at 0.35 per screw that is
            // 35.00. Costs are read before either posting is written, so this withdrawal cannot
            // influence its own valuation.
            const double cost = StockPosition::balanceOn(db_, key, date).unitCost * p.factor;
            const double itemQuantity = quantity * perUnit;
            components.append({code, key, itemQuantity, p.factor, cost});
            total += itemQuantity * cost;
        }
        const ProductRow& f = product(finished);
        StockKey entryKey = entryPlace;
        // Callers leave the stock product of the entry place empty. It is filled in here, so a
        // pack such as 000036 would enter as stock of 000035.
        entryKey.stockProduct = stockProductOf(finished);
        const QString exitNumber = posting(branch, date, "S", "3", "9", components);
        // The finished product enters at the cost of what was consumed, spread over the quantity
        // made. If the components total 60.00 for 5 kits, each kit enters at 12.00.
        const QString entryNumber =
            posting(branch, date, "E", "2", "2",
                    {{finished, entryKey, quantity, f.factor, total / quantity}});
        // The exit side stores the warehouse and location of the first component for the whole
        // withdrawal. This holds because componentPlace() gives all components of a branch the
        // same warehouse and location.
        insert("RETIPRODACAB",
               {"CDFILIAL", "NRCTRLMOVEST", "NRLANESTENTR", "CDFILIALSAID", "NRLANESTSAID",
                "DTMOVIESTQ", "CDALMOXENTR", "CDLCESTENTR", "CDPRODUTO", "CDFILIALENTR",
                "CDALMOXSAID", "CDLCESTSAID", "QTTOTLANCTO", "CDPRODMOVI", "VRTOTLANCTO",
                "VRUNILANCTO", "CDFILIMOVI", "CDTIPORETI", "CDOPERADOR"},
               {branch, nextNumber(branch, "RETIRADA"), entryNumber, branch, exitNumber, date,
                entryKey.warehouse, entryKey.location, finished, branch,
                components.first().key.warehouse, components.first().key.location, quantity,
                entryKey.stockProduct, total, total / quantity, branch, "01", "ADMIN"});
    }

    // Within a branch the calls run from the oldest date to the newest, so each one finds the
    // balances left by those before it. Keep that order when adding more.
    void withdrawals()
    {
        withdrawal("0001", -10, "000030", 2, {"0001", "", "02", "0201", "L2026-001", "01"});
        withdrawal("0001", -6, "000035", 5, {"0001", "", "02", "0201", "KIT-0001", "01"});
        withdrawal("0001", -3, "000030", 1, {"0001", "", "02", "0201", "L2026-002", "01"});
        withdrawal("0002", -5, "000035", 10, {"0002", "", blank, blank, blank, blank});
        withdrawal("0002", -2, "000034", 4, {"0002", "", blank, blank, blank, blank});
        withdrawal("0004", -4, "000031", 2, {"0004", "", "01", blank, blank, blank});
        withdrawal("0005", -8, "000035", 1, {"0005", "", "01", "0102", blank, blank});
        if (!options_.withdrawalsOnTheProcessingDate)
            return;
        // These offsets repeat the processing dates set in branches(): 0 for 0001 and 0005, -1 for
        // 0002. If one of those dates changes, the matching offset here has to change too.
        withdrawal("0001", 0, "000035", 2, {"0001", "", "02", "0201", "KIT-0001", "01"});
        withdrawal("0001", 0, "000030", 1, {"0001", "", "02", "0201", "L2026-001", "01"});
        withdrawal("0002", -1, "000034", 2, {"0002", "", blank, blank, blank, blank});
        withdrawal("0005", 0, "000035", 1, {"0005", "", "01", "0102", blank, blank});
    }

    QSqlDatabase& db_;
    const DemoSeedOptions& options_;
};

} // namespace

void seedDemo(QSqlDatabase& db, const DemoSeedOptions& options)
{
    // Checked before the schema is touched, so a call without a password leaves the database as it
    // was.
    if (options.password.isEmpty())
        throw platform::Error(QStringLiteral("A semente precisa de uma senha para os operadores."));
    migrateSchema(db);
    // A single branch row is enough to refuse. The schema has to be migrated first, since the
    // table may not exist before that.
    if (runQuery(db, QStringLiteral("SELECT 1 FROM FILIAL"), {}).next())
        throw platform::Error(
            QStringLiteral("O banco já tem dados; a demonstração não foi gravada."));
    WriteTransaction transaction(db);
    Seeder(db, options).run();
    transaction.commit();
    // Runs after the commit, so an error here leaves the demonstration data in place, and another
    // call to seedDemo() would then be refused because branches exist.
    StockRevaluation::catchUp(db, std::numeric_limits<int>::max());
}

} // namespace appserver
