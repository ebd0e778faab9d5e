/*
 * Keeps a report's parameters in a list searched by name without regard to letter case. The
 * constructor, the optional lookup and the throwing lookup share one index search.
 */
#include "erpclient/TReportDesignerDialog.h"

#include "platform/data/Abort.h"

namespace erpclient {

ReportParamList::ReportParamList(const QStringList& names)
{
    // Names are stored in upper case and repeats are dropped: {"p_ini", "P_INI"} gives one
    // parameter, P_INI, at the place of the first.
    for (const QString& name : names)
        if (!find(name))
            params_.append(ReportParam(name.toUpper()));
}

qsizetype ReportParamList::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < params_.size(); ++i)
        if (params_[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const ReportParam* ReportParamList::find(const QString& name) const
{
    const qsizetype index = indexOf(name);
    return index < 0 ? nullptr : &params_[index];
}

ReportParam& ReportParamList::ParamByName(const QString& name)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        throw platform::Error(QStringLiteral("O relatório não tem o parâmetro %1.").arg(name));
    // A reference into the list itself, so a value set through it shows up in params().
    return params_[index];
}

bool ExistParam(const ReportParamList& list, const QString& name)
{
    return list.find(name) != nullptr;
}

} // namespace erpclient
