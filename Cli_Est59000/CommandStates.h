#pragma once

#include "platform/data/RecordSet.h"

#include <optional>

/// What the entry screen's enabling rule looks at.
struct ScreenFacts {
    /// State of the data source the rule runs for (the list's, or the items' on entering the
    /// branch panel).
    platform::data::RecordState state = platform::data::RecordState::Inactive;
    bool listOpen = false;             ///< a list request has loaded cdsRetiProdAcab
    bool listEmpty = true;             ///< cdsRetiProdAcab holds no withdrawal
    bool sourceRowsEmpty = true;       ///< the record set of that data source holds no row
    bool itemsEmpty = true;            ///< cdsItemRetAcab holds no component item
    bool listBrowsing = false;         ///< dtsPadrao itself is in browse
    bool currentDateInWindow = false;  ///< the current withdrawal may still be altered
    bool branchCodeKeepsFocus = false; ///< medCdFilial has the focus and is not losing it
    bool branchBound = false;          ///< the module is bound to the session's branch
    bool branchRefused = false;        ///< the branch chosen last failed its check
    bool formPageShown = false;        ///< the form page is the active page
};

/// Which commands, pages and input groups the entry screen enables. An empty optional leaves
/// the control as it is.
struct CommandStates {
    bool confirmar = false;
    bool cancelar = false;
    bool incluir = false;
    bool procurar = false;
    bool verificar = false;
    bool filtro = false;
    bool navigator = false;
    bool branchPanel = false;
    bool browsePage = false;
    std::optional<bool> formPage;
    bool alterar = false;
    bool excluir = false;
    std::optional<bool> visualizaErros;
};

/// The enabling rule of the entry screen (ControlaBotoes applies it).
CommandStates commandStates(const ScreenFacts& facts);
