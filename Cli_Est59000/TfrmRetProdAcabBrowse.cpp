#include "Cli_Est59000/RetProdAcabUnit.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "Cli_Est59100/FiltroProdAcabUnit.h"
#include "Cli_Est59100/TfrmFiltroProdAcab.h"
#include "collaborators/RdmRetProdAcab.h"
#include "collaborators/ServerAnswer.h"

using erpclient::session;
using platform::data::RecordState;
namespace Rdm = collaborators::RdmRetProdAcab;

namespace {

// Holds back an input's change reaction while code sets its text.
class SuspendedChange {
public:
    explicit SuspendedChange(platform::ui::Edit& input)
        : input_(input), reaction_(std::exchange(input.onChange, nullptr))
    {}
    ~SuspendedChange() { input_.onChange = std::move(reaction_); }
    SuspendedChange(const SuspendedChange&) = delete;
    SuspendedChange& operator=(const SuspendedChange&) = delete;

private:
    platform::ui::Edit& input_;
    std::function<void()> reaction_;
};

} // namespace

void TfrmRetProdAcab::bindListHandlers()
{
    cdsRetiProdAcab.afterScroll = [this](auto&) { cdsRetiProdAcabAfterScroll(); };
    cdsRetiProdAcab.beforeEdit = [this](auto&) { cdsRetiProdAcabBeforeEdit(); };
    cdsRetiProdAcab.beforePost = [this](auto&) { cdsRetiProdAcabBeforePost(); };
    cdsRetiProdAcab.beforeDelete = [this](auto&) { cdsRetiProdAcabBeforeDelete(); };
}

void TfrmRetProdAcab::sbtProcurarClick()
{
    erpclient::Procura(dbgItens->focused() ? cdsItemRetAcab : cdsRetiProdAcab);
}

void TfrmRetProdAcab::sbtVerificarClick()
{
    // loading the list moves to its first row, which the after-scroll then remembers
    const QString remembered = retProdAcabUnit().stNrRetirada;
    {
        const erpclient::BusyNotice busy(this, erpclient::AviKind::Server,
                                         msgPadrao.Msg(QStringLiteral("AtuaDados")));
        cdsRetiProdAcab.setData(requestWithdrawalList());
    }
    // a withdrawal deleted meanwhile is not found: the list stays on its first row
    if (!remembered.isEmpty())
        cdsRetiProdAcab.locate(QStringLiteral("NRCTRLMOVEST"), remembered, true);
    pgcPadraoChange();
}

platform::data::DataPacket TfrmRetProdAcab::requestWithdrawalList()
{
    const QString segment = qryFilial.FieldByName(QStringLiteral("CDSEGMER")).asString();
    stSegmento = erpclient::EmptyString(segment) ? QStringLiteral("T") : segment;

    // the dialog exists once a list was loaded; without it every withdrawal is asked for
    WithdrawalListFilter filter{QStringLiteral("T"), {}, {}, QStringLiteral("T")};
    if (const TfrmFiltroProdAcab* dialog = filtroProdAcabUnit().frmFiltroProdAcab)
        filter = dialog->listFilter();
    dtFiltroIni = filter.dtInicial;
    dtFiltroFim = filter.dtFinal;
    stTodasDatas = filter.todasDatas;
    session().stProduto = filter.produto;

    const QVariant answer = Rdm::GetRetiProdAcab(
        netRetProdAcab, session().stProduto, dtFiltroIni, dtFiltroFim, stTodasDatas,
        medCdFilial->text(), stSegmento, QString::number(session().DBPictObj(0).GetTtNiveis()));
    return erpclient::CheckResultServ(answer, true, 0);
}

void TfrmRetProdAcab::cdsRetiProdAcabAfterScroll()
{
    RetProdAcabUnit& unit = retProdAcabUnit();
    setCommandEnabled(sbtVerificar, sbtFiltro->enabled() && !cdsRetiProdAcab.isEmpty());
    setViewErrorsEnabled(false);
    const QDateTime date = cdsRetiProdAcab.fieldByName(QStringLiteral("DTMOVIESTQ")).asDateTime();
    if (!unit.dtEvolEstoq.isValid())
        unit.dtEvolEstoq = date;
    applyDateWindowToAlterDelete();
    if (pgcPadrao->activePage() == tshFormulario)
        pgcPadraoChange();
    unit.stNrRetirada = cdsRetiProdAcab.fieldByName(QStringLiteral("NRCTRLMOVEST")).asString();
}

void TfrmRetProdAcab::cdsRetiProdAcabBeforeEdit()
{
    RetProdAcabUnit& unit = retProdAcabUnit();
    const QDateTime date = cdsRetiProdAcab.fieldByName(QStringLiteral("DTMOVIESTQ")).asDateTime();
    if (!unit.dtEvolEstoq.isValid() || date < unit.dtEvolEstoq)
        unit.dtEvolEstoq = date;
}

void TfrmRetProdAcab::cdsRetiProdAcabBeforePost()
{
    Vd_DtLancamento(true);
    const platform::data::Field& quantity =
        cdsRetiProdAcab.fieldByName(QStringLiteral("QTTOTLANCTO"));
    if (quantity.isNull() || quantity.asFloat() == 0) {
        dbQuantidade->setFocus();
        erpclient::MensErro(msgPadrao.Msg(QStringLiteral("Qtd_Inf")), true);
    }
}

void TfrmRetProdAcab::cdsRetiProdAcabBeforeDelete()
{
    RetProdAcabUnit& unit = retProdAcabUnit();
    unit.stNrEnt = cdsRetiProdAcab.fieldByName(QStringLiteral("NRLANESTENTR")).asString();
    unit.stNrSaid = cdsRetiProdAcab.fieldByName(QStringLiteral("NRLANESTSAID")).asString();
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
    if (formPage && state != RecordState::Insert && state != RecordState::Edit)
        showWithdrawalType();
    ControlaBotoes(dtsPadrao);
}

void TfrmRetProdAcab::loadItemsOfCurrentWithdrawal()
{
    if (!cdsRetiProdAcab.active())
        return;
    const QString exitPosting =
        cdsRetiProdAcab.fieldByName(QStringLiteral("NRLANESTSAID")).asString();
    const QString shown = cdsItemRetAcab.active() && !cdsItemRetAcab.isEmpty()
                              ? cdsItemRetAcab.fieldByName(QStringLiteral("NRLANCESTQ")).asString()
                              : QString();
    if (exitPosting == shown || cdsItemRetAcab.state() == RecordState::Insert)
        return;
    auto header = [this](const char* name) {
        return cdsRetiProdAcab.fieldByName(QString::fromLatin1(name)).asString();
    };
    cdsItemRetAcab.setData(collaborators::packetOf(
        Rdm::GetItemRetAcab(netRetProdAcab, header("CDFILIALSAID"), exitPosting)));
    cdsItemAcabado.setData(collaborators::packetOf(
        Rdm::GetItemAcabado(netRetProdAcab, header("CDFILIALENTR"), header("NRLANESTENTR"))));
}

void TfrmRetProdAcab::showWithdrawalType()
{
    SuspendedChange suspended(*medCdTipoReti);
    medCdTipoReti->setText(
        cdsRetiProdAcab.active()
            ? cdsRetiProdAcab.fieldByName(QStringLiteral("CDTIPORETI")).asString()
            : QString());
    Vd_TipoReti(false);
}
