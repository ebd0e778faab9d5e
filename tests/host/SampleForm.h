/*
 * Builds a form in its constructor from in-memory data sets, controls bound to them and handlers
 * on those controls, for use without a database. Data flows from the header and item sets through
 * their data sources into the bound inputs and the grid, while the branch set stays without
 * fields' values until the lookup button asks for them. Keys can be changed in two places: the
 * message hook, installed when the form is activated, rewrites key messages, and the onKeyPress
 * handlers rewrite characters. The controls are created in a fixed order that gives labels, inputs
 * and lookup button their place next to each other.
 */
#pragma once

#include "erpclient/TBtnPesquisa.h"
#include "erpclient/TButtonFlat.h"
#include "platform/data/Abort.h"
#include "platform/data/DataSource.h"
#include "platform/data/RecordSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/Panel.h"

// A small screen with one control of each input kind, built the way the module builds its
// screens: a toolbar, a branch panel with a lookup, a header group with bound inputs, an item grid.
// Its message hook turns Enter into Tab (unless Ctrl is held) and "." into "," in the float
// input; every input discards "x" and types "q" as "Q".
class SampleForm : public platform::ui::Form {
public:
    // Each data set is declared before the source that takes its address, so it is constructed
    // first and destroyed last. Keep the pairs in this order.
    platform::data::RecordSet branches{QStringLiteral("cdsFilial")};
    platform::data::DataSource dtsBranches{QStringLiteral("dtsFilial"), &branches};
    platform::data::RecordSet header{QStringLiteral("cdsHeader")};
    platform::data::DataSource dtsHeader{QStringLiteral("dtsHeader"), &header};
    platform::data::RecordSet items{QStringLiteral("cdsItens")};
    platform::data::DataSource dtsItems{QStringLiteral("dtsItens"), &items};

    // The constructor fills these pointers from add, and this class never deletes them. They serve
    // as direct handles for code that drives or inspects the form.
    platform::ui::Panel* panMenu;
    erpclient::TButtonFlat* sbtIncluir;
    platform::ui::Panel* panFiltro;
    platform::ui::MaskEdit* medCdFilial;
    erpclient::TBtnPesquisa* btpFilial;
    platform::ui::Edit* edtNmFilial;
    platform::ui::GroupBox* grbDados;
    platform::ui::Edit* edtObs;
    platform::ui::DateEdit* depData;
    platform::ui::DBEdit* dbeNome;
    platform::ui::DBEdit* dbeQuant;
    platform::ui::DBDateEdit* dbdData;
    platform::ui::Edit* edtDesab;
    platform::ui::DBGrid* dbgItens;

    SampleForm(platform::ui::Application& app) : Form(app, QStringLiteral("frmAmostra"))
    {
        using namespace platform::ui;
        using platform::data::FieldDef;
        using platform::data::FieldType;
        setCaption(QStringLiteral("Tela de amostra"));
        branches.addField(
            {QStringLiteral("CDFILIAL"), FieldType::String, 4, false, QStringLiteral("Filial")});
        branches.addField(
            {QStringLiteral("NMFILIAL"), FieldType::String, 40, false, QStringLiteral("Nome")});
        header.addField({QStringLiteral("NMPRODUTO"), FieldType::String, 12});
        // One definition serves both the header and the items, so a change to the format here
        // shows in the bound input and in the grid column alike. The pattern groups thousands and
        // keeps three decimals.
        FieldDef quantity{QStringLiteral("QTLANCTO"), FieldType::Float};
        quantity.displayFormat = QStringLiteral("#,##0.000");
        header.addField(quantity);
        header.addField({QStringLiteral("DTLANCTO"), FieldType::DateTime});
        header.createDataSet();
        // This record is left unposted, unlike the item rows further down, so the bound inputs
        // start out on a new record.
        header.append();
        items.addField(
            {QStringLiteral("CDPRODUTO"), FieldType::String, 10, false, QStringLiteral("Produto")});
        items.addField(quantity);
        items.createDataSet();
        for (const char* code : {"P1", "P2"}) {
            items.append();
            items.fieldByName(QStringLiteral("CDPRODUTO")).setString(QString::fromLatin1(code));
            items.fieldByName(QStringLiteral("QTLANCTO")).setFloat(1);
            items.post();
        }
        // The loop leaves the cursor on P2, the last row appended; this moves it back to P1.
        items.first();

        panMenu = add<Panel>(QStringLiteral("panMenu"));
        sbtIncluir = panMenu->add<erpclient::TButtonFlat>(QStringLiteral("sbtIncluir"));
        sbtIncluir->setHint(QStringLiteral("Incluir"));
        sbtIncluir->iconName = QStringLiteral("incluir");

        panFiltro = add<Panel>(QStringLiteral("panFiltro"));
        panFiltro->add<Label>(QStringLiteral("lblFilial"))->setCaption(QStringLiteral("Filial"));
        medCdFilial = panFiltro->add<MaskEdit>(QStringLiteral("medCdFilial"));
        medCdFilial->setEditMask(QStringLiteral("9999;0; "));
        medCdFilial->setColor(Color::InfoBk);
        btpFilial = panFiltro->add<erpclient::TBtnPesquisa>(QStringLiteral("btpFilial"));
        // The button is tied to the code input here. Its before handler fills the branches, and
        // its after handler copies the code of the current branch row into the input, so a lookup
        // that ends on the second row puts 0002 there.
        btpFilial->Associate = medCdFilial;
        btpFilial->Title = QStringLiteral("Filiais");
        btpFilial->DataSource = &dtsBranches;
        btpFilial->OnBeforePesq = [this] { loadBranches(); };
        btpFilial->OnAfterPesq = [this] {
            medCdFilial->setText(branches.fieldByName(QStringLiteral("CDFILIAL")).asString());
        };
        edtNmFilial = panFiltro->add<Edit>(QStringLiteral("edtNmFilial"));
        // Read-only and out of the tab order together: the name box only accompanies the code, so
        // Tab passes it by.
        edtNmFilial->setReadOnly(true);
        edtNmFilial->setTabStop(false);
        edtNmFilial->setColor(Color::BtnFace);

        grbDados = add<GroupBox>(QStringLiteral("grbDados"));
        grbDados->setCaption(QStringLiteral("Dados"));
        grbDados->add<Label>(QStringLiteral("lblObs"))->setCaption(QStringLiteral("Observação"));
        edtObs = grbDados->add<Edit>(QStringLiteral("edtObs"));
        edtObs->setMaxLength(6);
        grbDados->add<Label>(QStringLiteral("lblData"))->setCaption(QStringLiteral("Data"));
        depData = grbDados->add<DateEdit>(QStringLiteral("depData"));
        grbDados->add<Label>(QStringLiteral("lblNome"))->setCaption(QStringLiteral("Nome"));
        dbeNome =
            bound(grbDados->add<DBEdit>(QStringLiteral("dbeNome")), QStringLiteral("NMPRODUTO"));
        grbDados->add<Label>(QStringLiteral("lblQuant"))->setCaption(QStringLiteral("Quantidade"));
        dbeQuant =
            bound(grbDados->add<DBEdit>(QStringLiteral("dbeQuant")), QStringLiteral("QTLANCTO"));
        dbeQuant->setColor(Color::InfoBk);
        grbDados->add<Label>(QStringLiteral("lblDtLancto"))
            ->setCaption(QStringLiteral("Lançamento"));
        dbdData =
            bound(grbDados->add<DBDateEdit>(QStringLiteral("dbdData")), QStringLiteral("DTLANCTO"));
        grbDados->add<Label>(QStringLiteral("lblDesab"))
            ->setCaption(QStringLiteral("Desabilitado"));
        edtDesab = grbDados->add<Edit>(QStringLiteral("edtDesab"));
        edtDesab->setEnabled(false);
        edtDesab->setColor(Color::BtnFace);

        dbgItens = add<DBGrid>(QStringLiteral("dbgItens"));
        dbgItens->setDataSource(&dtsItems);
        dbgItens->addColumn(QStringLiteral("CDPRODUTO"), {}, true);
        dbgItens->addColumn(QStringLiteral("QTLANCTO"), QStringLiteral("Quantidade"));

        // the branch code must be filled to leave it
        medCdFilial->onExit = [this] {
            // Trimming makes a code of nothing but blanks count as empty. Throwing Abort from the
            // exit handler is how the form refuses to let the focus go.
            if (medCdFilial->text().trimmed().isEmpty())
                throw platform::Abort();
        };
        // The casts give the braced list a single element type, without which the loop would not
        // compile; edtObs is already an Edit pointer. The read-only edtNmFilial and the disabled
        // edtDesab get no handler.
        for (Edit* edit : {static_cast<Edit*>(medCdFilial), edtObs, static_cast<Edit*>(depData),
                           static_cast<Edit*>(dbeNome), static_cast<Edit*>(dbeQuant),
                           static_cast<Edit*>(dbdData)})
            edit->onKeyPress = [](Control&, QChar& ch) {
                // The character is changed in place through the reference, and a null character
                // stands for no input. Only the lower-case letters match, so "X" and "Q" pass
                // unchanged.
                if (ch == QLatin1Char('x'))
                    ch = QChar();
                else if (ch == QLatin1Char('q'))
                    ch = QLatin1Char('Q');
            };
        // The hook is set on activation rather than during construction, and it is registered
        // together with this form. The handler captures the form, so it must not be called once
        // the form is gone.
        onActivate = [this] {
            application().setMessageHook(
                this, [this](platform::ui::KeyMessage& message, bool&) { hook(message); });
        };
    }

    // Closing and recreating the set before filling it keeps a repeated lookup from adding the
    // three branches a second time. The cursor ends on the first one, 0001.
    void loadBranches()
    {
        branches.close();
        branches.createDataSet();
        // Only the first entry spells out std::pair. It fixes the element type of the list, and
        // the other braces are converted to it.
        for (const auto& [code, name] :
             {std::pair{"0001", "Matriz"}, {"0002", "Filial Sul"}, {"0003", "Filial Norte"}}) {
            branches.append();
            branches.fieldByName(QStringLiteral("CDFILIAL")).setString(QString::fromLatin1(code));
            branches.fieldByName(QStringLiteral("NMFILIAL")).setString(QString::fromLatin1(name));
            branches.post();
        }
        branches.first();
    }

private:
    // Binds an input to a field of the header record and hands back the same pointer with its own
    // type, so creation, binding and assignment fit in one expression for both DBEdit and
    // DBDateEdit.
    template <class Input> Input* bound(Input* edit, const QString& field)
    {
        edit->setDataSource(&dtsHeader);
        edit->setDataField(field);
        return edit;
    }

    // Rewrites the key inside the message, so whatever handles the message afterwards sees the new
    // key. The two tests don't interfere: Enter in the float input becomes Tab, which the second
    // test does not match.
    void hook(platform::ui::KeyMessage& message)
    {
        using namespace platform::ui;
        if (message.key == Key::Enter && !application().ctrlHeld())
            message.key = Key::Tab;
        // The focused control is compared by address, so a full stop typed in another input or in
        // the grid stays a full stop. Both the main key and the keypad key are covered.
        if (application().focusedControl() == dbeQuant &&
            (message.key == Key::FullStop || message.key == Key::KeypadDecimal))
            message.key = Key::Comma;
    }
};
