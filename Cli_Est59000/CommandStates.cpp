#include "Cli_Est59000/CommandStates.h"

using platform::data::RecordState;

CommandStates commandStates(const ScreenFacts& facts)
{
    const bool browsing = facts.state == RecordState::Browse;
    const bool changing = facts.state == RecordState::Insert || facts.state == RecordState::Edit;
    CommandStates commands;
    commands.confirmar = changing && !facts.itemsEmpty;
    // a withdrawal begun by mistake can be dropped before it has items
    commands.cancelar = changing;
    // no list request yet: only the filter command can open one
    commands.incluir = browsing && facts.listOpen;
    commands.procurar = browsing && facts.listOpen && !facts.sourceRowsEmpty;
    commands.verificar = browsing && facts.listOpen;
    // a refused bound branch offers nothing: the clerk cannot choose another
    commands.filtro = !changing && !facts.branchCodeKeepsFocus && !facts.branchRefused;
    commands.navigator = browsing;
    commands.branchPanel = !changing && !facts.branchBound;
    commands.browsePage = !changing;
    if (!changing)
        commands.formPage = !facts.listEmpty;
    commands.alterar = browsing && facts.listOpen && facts.currentDateInWindow;
    commands.excluir = commands.alterar && facts.listBrowsing && !facts.listEmpty;
    if (facts.formPageShown)
        commands.visualizaErros = false;
    return commands;
}
