#pragma once

// The module reaches the suite's shared client library through this header only.

#include "erpclient/CallArg.h"
#include "erpclient/Consiste.h"
#include "erpclient/CurrentApplication.h"
#include "erpclient/Pesquisas.h"
#include "erpclient/ServerError.h"
#include "erpclient/Session.h"
#include "erpclient/ShowAvi.h"
#include "erpclient/StockRoutines.h"
#include "erpclient/TADOIBQuery.h"
#include "erpclient/TBtnPesquisa.h"
#include "erpclient/TButtonFlat.h"
#include "erpclient/TCustomPageControl98.h"
#include "erpclient/TDBDateEditPlus.h"
#include "erpclient/TDBPicture.h"
#include "erpclient/TDateEditPlus.h"
#include "erpclient/TMessages.h"
#include "erpclient/TNetConnection.h"
#include "erpclient/TfrmDadosGerRel.h"
#include "erpclient/TfrmFiltroPadrao.h"
#include "erpclient/TfrmPadrao.h"
