#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace erpclient {

/// A query parameter of a report as the report engine hands it to the dialog: a `:P_…` name of
/// the report's queries and the value the dialog gives it (null until then).
class ReportParam {
public:
    explicit ReportParam(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    /// An empty text stays an empty text, never null.
    void setAsString(const QString& text) { value_ = text.isNull() ? QStringLiteral("") : text; }
    void setAsDateTime(const QDateTime& value) { value_ = value; }

private:
    QString name_;
    QVariant value_;
};

/// The parameters of a report's queries, each name once.
class ReportParamList {
public:
    explicit ReportParamList(const QStringList& names);

    /// The parameter of that name (case-insensitive); platform::Error when there is none.
    ReportParam& ParamByName(const QString& name);
    const ReportParam* find(const QString& name) const;
    const QList<ReportParam>& params() const { return params_; }

private:
    qsizetype indexOf(const QString& name) const;

    QList<ReportParam> params_;
};

/// Whether the list holds a parameter of that name.
bool ExistParam(const ReportParamList& list, const QString& name);

/// The report engine's component on a report dialog: before the report's queries run, it asks
/// the dialog for the values of their parameters.
class TReportDesignerDialog {
public:
    std::function<void(ReportParamList& params)> BeforeGetQueryParams;
};

} // namespace erpclient
