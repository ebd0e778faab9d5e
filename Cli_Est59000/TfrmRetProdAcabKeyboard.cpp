/*
 * Rewrites keys for the withdrawal form before the focused control handles them. OnMessage acts
 * only while this form is active: it turns keys into Tab or a decimal comma, or moves the focus or
 * page itself. Page Up and Page Down go through walkToNextContainer unless the focus calls for a
 * page switch or no move. A page switch made on the way is followed by pgcPadraoChange before the
 * handler ends.
 */
#include "Cli_Est59000/PageWalk.h"
#include "Cli_Est59000/TfrmRetProdAcab.h"
#include "platform/data/Field.h"
#include "platform/ui/Application.h"

namespace Key = platform::ui::Key;
using platform::ui::DBGrid;

void TfrmRetProdAcab::OnMessage(platform::ui::KeyMessage& message, bool& /*handled*/)
{
    platform::ui::Application& app = application();
    if (app.activeForm() != this)
        return;
    platform::ui::TabSheet* const pageBefore = pgcPadrao->activePage();
    // Comparing with the page at entry means a refused switch runs nothing.
    auto pageChangeWhenSwitched = [&] {
        if (pgcPadrao->activePage() != pageBefore)
            pgcPadraoChange();
    };
    try {
        Control* focused = activeControl();
        const bool inGrid = dynamic_cast<DBGrid*>(focused) != nullptr;
        // A reference, so each assignment below changes the message itself.
        int& key = message.key;

        if (key == Key::Enter) {
            if (!app.ctrlHeld())
                key = Key::Tab;
        } else if (key == Key::Up && !inGrid) {
            // the key still goes on, to the input it was sent to
            if (Control* previous = nextTabStop(focused, false))
                focusControl(previous);
        } else if (key == Key::Down && !inGrid) {
            key = Key::Tab;
        } else if (key == Key::PageDown) {
            if (focused == dbgPadrao) {
                if (tshFormulario->enabled())
                    pgcPadrao->SetActivePage(tshFormulario);
            } else if (focused != dbgItens) {
                walkToNextContainer(true);
            }
            key = 0;
        } else if (key == Key::PageUp) {
            if (focused && focused->container() == grbDados && tshFolhaDados->enabled()) {
                pgcPadrao->SetActivePage(tshFolhaDados);
                // The switch may not have taken place; the list gets the focus only once its page
                // is showing.
                if (pgcPadrao->activePage() == tshFolhaDados)
                    dbgPadrao->setFocus();
            } else if (focused != dbgPadrao) {
                walkToNextContainer(false);
            }
            key = 0;
        }

        // With a comma as separator, typing 12.5 into a float input gives 12,5; text inputs keep
        // the full stop.
        if ((key == Key::FullStop || key == Key::KeypadDecimal) &&
            app.decimalSeparator() == QLatin1Char(',') && isFloatInput(activeControl()))
            key = Key::Comma;
    } catch (...) {
        // A focus move can throw after the page has switched, and the new page still needs its
        // change handling.
        pageChangeWhenSwitched();
        throw;
    }
    pageChangeWhenSwitched();
}

void TfrmRetProdAcab::walkToNextContainer(bool forward)
{
    const QList<Control*> stops = tabStops();
    // Kept parallel to stops, so the index returned for a container also picks the control; an
    // active control outside the stops is passed as -1.
    QList<const Control*> containers;
    for (const Control* stop : stops)
        containers.append(stop->container());
    // one move straight to the end of the walk: the inputs passed over were left as they are
    if (const std::optional<int> target =
            pageWalkTarget(containers, int(stops.indexOf(activeControl())), forward))
        focusControl(stops[*target]);
}

bool TfrmRetProdAcab::isFloatInput(const Control* control) const
{
    // Stays null for other controls, which then count as not float.
    const platform::data::Field* field = nullptr;
    if (auto* edit = dynamic_cast<const platform::ui::DBEdit*>(control))
        field = edit->field();
    else if (auto* grid = dynamic_cast<const DBGrid*>(control))
        field = grid->selectedField();
    return field && field->type() == platform::data::FieldType::Float;
}
