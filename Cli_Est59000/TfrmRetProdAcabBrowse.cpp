#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "Cli_Est59100/WithdrawalListRequest.h"
#include "collaborators/ColumnNames.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"
#include "platform/data/Abort.h"

#include <QScopedValueRollback>

using erpclient::session;
using platform::data::RecordState;
namespace Rdm = collaborators::RdmRetProdAcab;

namespace {

// Holds back an input's change reaction while code sets its text.
class SuspendedChange {
public:
    // The exchange takes the reaction out and leaves the input with none; the destructor puts it
    // back, also when an exception leaves the scope. The input must outlive this object, which
    // holds only a reference.
    explicit SuspendedChange(platform::ui::Edit& input)
        : input_(input), reaction_(std::exchange(input.onChange, nullptr))
    {}
    ~SuspendedChange() { input_.onChange = std::move(reaction_); }
    // A copy would put back a reaction of its own in its destructor, so copying is ruled out.
    SuspendedChange(const SuspendedChange&) = delete;
    SuspendedChange& operator=(const SuspendedChange&) = delete;

private:
    platform::ui::Edit& input_;
    std::function<void()> reaction_;
};

} // namespace

QString TfrmRetProdAcab::branchCode() const
{
    return medCdFilial->text();
}

bool TfrmRetProdAcab::branchChoosable() const
{
    return lblFilial->enabled();
}

QString TfrmRetProdAcab::branchSegment()
{
    // a lookup closed without a pick leaves every branch in the query, on the first one's row
    if (!qryFilial.Active() || !qryFilial.recordSet().locate(column::CDFILIAL, medCdFilial->text()))
        return QStringLiteral("T");
    const QString code = qryFilial.FieldByName(column::CDSEGMER).asString();
    return erpclient::EmptyString(code) ? QStringLiteral("T") : code;
}

erpclient::TNetConnection& TfrmRetProdAcab::listConnection()
{
    return netRetProdAcab;
}

platform::data::RecordSet& TfrmRetProdAcab::withdrawalList()
{
    return cdsRetiProdAcab;
}

void TfrmRetProdAcab::sbtProcurarClick()
{
    erpclient::Procura(dbgItens->focused() ? cdsItemRetAcab : cdsRetiProdAcab);
}

void TfrmRetProdAcab::sbtVerificarClick()
{
    // the lines are read again with their header, whatever the list request does: an
    // alteration keeps its posting numbers, so lines kept from before would look current under
    // a header altered since
    emptyLineSets();
    // loading the list moves to its first row, which the after-scroll then remembers
    const QString remembered = retProdAcabUnit().stNrRetirada;
    {
        const erpclient::BusyNotice busy(this, erpclient::AviKind::Server,
                                         msgPadrao.Msg(QStringLiteral("AtuaDados")));
        // the first row's lines would be loaded only to be left for the remembered one's
        const QScopedValueRollback held(lineLoadHeld_, true);
        cdsRetiProdAcab.setData(requestListAsFiltered());
    }
    // a withdrawal deleted meanwhile is not found: the list stays on its first row
    if (!remembered.isEmpty())
        cdsRetiProdAcab.locate(column::NRCTRLMOVEST, remembered, true);
    pgcPadraoChange();
}

platform::data::DataPacket TfrmRetProdAcab::requestListAsFiltered()
{
    values.stSegmento = branchSegment();
    // the dialog exists once a list was loaded; without it every withdrawal is asked for
    WithdrawalListFilter filter{QStringLiteral("T"), {}, {}, QStringLiteral("T")};
    if (const TfrmFiltroProdAcab* dialog = filtroProdAcabUnit().frmFiltroProdAcab)
        filter = dialog->listFilter();
    // The dates and the all-dates flag are stored before the request because the call below passes
    // them from values; the product goes straight from the filter and is not stored.
    values.dtFiltroIni = filter.dtInicial;
    values.dtFiltroFim = filter.dtFinal;
    values.stTodasDatas = filter.todasDatas;
    const QVariant answer =
        requestWithdrawalList(*this, filter.produto, values.dtFiltroIni, values.dtFiltroFim,
                              values.stTodasDatas, values.stSegmento);
    return erpclient::CheckResultServ(answer, true, 0);
}

void TfrmRetProdAcab::cdsRetiProdAcabAfterScroll()
{
    RetProdAcabUnit& unit = retProdAcabUnit();
    setViewErrorsEnabled(false);
    const QDateTime date = cdsRetiProdAcab.fieldByName(column::DTMOVIESTQ).asDateTime();
    if (!unit.dtEvolEstoq.isValid())
        unit.dtEvolEstoq = date;
    ControlaBotoes(dtsPadrao);
    // after the enabling rule, which enables it whenever the list browses: an empty list has
    // nothing to refresh
    setCommandEnabled(sbtVerificar, sbtFiltro->enabled() && !cdsRetiProdAcab.isEmpty());
    if (pgcPadrao->activePage() == tshFormulario)
        pgcPadraoChange();
    unit.stNrRetirada = cdsRetiProdAcab.fieldByName(column::NRCTRLMOVEST).asString();
}

void TfrmRetProdAcab::cdsRetiProdAcabBeforeEdit()
{
    // whatever opens it (a key in a bound input, an item, a lookup), a withdrawal the date
    // window forbids altering never becomes pending: the server would refuse it only once
    // confirmed. A change already pending (a refused or failed confirmation) opens again.
    if (cdsRetiProdAcab.changeCount() == 0 && !currentDateInWindow())
        throw platform::Abort();
    RetProdAcabUnit& unit = retProdAcabUnit();
    const QDateTime date = cdsRetiProdAcab.fieldByName(column::DTMOVIESTQ).asDateTime();
    if (!unit.dtEvolEstoq.isValid() || date < unit.dtEvolEstoq)
        unit.dtEvolEstoq = date;
}

void TfrmRetProdAcab::cdsRetiProdAcabBeforePost()
{
    Vd_DtLancamento(true);
    const platform::data::Field& quantity = cdsRetiProdAcab.fieldByName(column::QTTOTLANCTO);
    // A quantity never filled in and an explicit zero are treated alike. The focus moves first, so
    // the message appears with the input already selected.
    if (quantity.isNull() || quantity.asFloat() == 0) {
        dbQuantidade->setFocus();
        erpclient::MensErro(msgPadrao.Msg(QStringLiteral("Qtd_Inf")), true);
    }
}

void TfrmRetProdAcab::cdsRetiProdAcabBeforeDelete()
{
    RetProdAcabUnit& unit = retProdAcabUnit();
    // Both posting numbers are copied while the row can still be read; after the delete the
    // current row is a different one or none.
    unit.stNrEnt = cdsRetiProdAcab.fieldByName(column::NRLANESTENTR).asString();
    unit.stNrSaid = cdsRetiProdAcab.fieldByName(column::NRLANESTSAID).asString();
}

void TfrmRetProdAcab::pgcPadraoChange()
{
    TfrmPadrao::pgcPadraoChange();
    const bool formPage = pgcPadrao->activePage() == tshFormulario;
    if (formPage) {
        loadItemsOfCurrentWithdrawal();
        if (dbgItens->canFocus())
            dbgItens->setFocus();
    } else if (sbtVisualizaErros->enabled()) {
        setViewErrorsEnabled(false);
    }
    const RecordState state = cdsRetiProdAcab.state();
    // During an insert or edit the type input may hold a code the user has just typed, so it is
    // not overwritten from the record.
    if (formPage && state != RecordState::Insert && state != RecordState::Edit)
        showWithdrawalType();
    ControlaBotoes(dtsPadrao);
}

void TfrmRetProdAcab::loadItemsOfCurrentWithdrawal()
{
    if (lineLoadHeld_ || !cdsRetiProdAcab.active())
        return;
    const QString exitPosting = cdsRetiProdAcab.fieldByName(column::NRLANESTSAID).asString();
    const bool shown = cdsItemRetAcab.active() && !cdsItemRetAcab.isEmpty()
                           ? itemsBelongToCurrentWithdrawal()
                           : exitPosting.isEmpty();
    if (shown || cdsItemRetAcab.state() == RecordState::Insert)
        return;
    auto header = [this](QLatin1StringView name) {
        return cdsRetiProdAcab.fieldByName(name).asString();
    };
    const QString exitBranch = header(column::CDFILIALSAID);
    const QString entryBranch = header(column::CDFILIALENTR);
    const QString entryPosting = header(column::NRLANESTENTR);
    // both sets of lines in one round trip
    const erpclient::CallPrefetch lines(
        {Rdm::planGetItemRetAcab(netRetProdAcab, exitBranch, exitPosting),
         Rdm::planGetItemAcabado(netRetProdAcab, entryBranch, entryPosting)});
    lastExplosion_.reset();
    itemsHalfBuilt_ = false;
    try {
        cdsItemRetAcab.setData(
            collaborators::packetOf(Rdm::GetItemRetAcab(netRetProdAcab, exitBranch, exitPosting)));
        cdsItemAcabado.setData(collaborators::packetOf(
            Rdm::GetItemAcabado(netRetProdAcab, entryBranch, entryPosting)));
    } catch (...) {
        // no lines rather than another withdrawal's under this header; the next page change
        // asks again
        emptyLineSets();
        throw;
    }
}

// posting numbers are each posting branch's own: the number alone may be another withdrawal's
bool TfrmRetProdAcab::itemsBelongToCurrentWithdrawal()
{
    return cdsItemRetAcab.active() && !cdsItemRetAcab.isEmpty() &&
           cdsItemRetAcab.fieldByName(column::NRLANCESTQ).asString() ==
               cdsRetiProdAcab.fieldByName(column::NRLANESTSAID).asString() &&
           cdsItemRetAcab.fieldByName(column::CDFILIAL).asString() ==
               cdsRetiProdAcab.fieldByName(column::CDFILIALSAID).asString();
}

void TfrmRetProdAcab::emptyLineSets()
{
    for (platform::data::RecordSet* lines : {&cdsItemRetAcab, &cdsItemAcabado})
        if (lines->active())
            lines->emptyDataSet();
}

// a line changed on a browsed withdrawal opens it, so that the change is confirmed or cancelled
// with it; a withdrawal outside the permitted window stays as it was posted
void TfrmRetProdAcab::openHeaderForLineChange()
{
    if (cdsRetiProdAcab.state() != RecordState::Browse)
        return;
    if (!currentDateInWindow())
        throw platform::Abort{};
    cdsRetiProdAcab.edit();
}

void TfrmRetProdAcab::showWithdrawalType()
{
    {
        // The inner scope ends before the name is looked up, so the input has its reaction back by
        // then.
        SuspendedChange suspended(*medCdTipoReti);
        const QString code = cdsRetiProdAcab.active()
                                 ? cdsRetiProdAcab.fieldByName(column::CDTIPORETI).asString()
                                 : QString();
        medCdTipoReti->setText(erpclient::EmptyString(code) ? code : erpclient::Ajusta(code, 2));
    }
    // a type no longer listed shows its code alone, rather than an error on every page change
    showWithdrawalTypeName();
}
