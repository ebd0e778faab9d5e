#pragma once

#include <QString>
#include <QVariant>

namespace erpclient {

/// A parameter of a query (`:P_CDFILIAL`); cleared it is null.
class QueryParam {
public:
    /// An empty text stays an empty text, never null.
    void setAsString(const QString& text) { value_ = text.isNull() ? QStringLiteral("") : text; }
    void setValue(const QVariant& value) { value_ = value; }
    void Clear() { value_ = QVariant(); }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }

private:
    QVariant value_;
};

} // namespace erpclient
