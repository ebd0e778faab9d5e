#pragma once

#include <QVariant>
#include <functional>

namespace erpclient {

/// One argument of a late-bound server call: sent by value, or by reference so that what the
/// server leaves in it is written back into the caller's variable.
class CallArg {
public:
    const QVariant& value() const { return value_; }
    bool isByRef() const { return bool(writeBack_); }
    void writeBack(const QVariant& answered) const
    {
        if (writeBack_)
            writeBack_(answered);
    }

    friend CallArg byValue(const QVariant& value);
    template <class T> friend CallArg byRef(T& target);

private:
    QVariant value_;
    std::function<void(const QVariant&)> writeBack_;
};

inline CallArg byValue(const QVariant& value)
{
    CallArg arg;
    arg.value_ = value;
    return arg;
}

/// The target must outlive the call. A QVariant target takes the answered value as it comes;
/// any other type takes it converted (QString, QDateTime, double, bool...).
template <class T> CallArg byRef(T& target)
{
    CallArg arg;
    arg.value_ = QVariant::fromValue(target);
    arg.writeBack_ = [&target](const QVariant& answered) {
        if constexpr (std::is_same_v<T, QVariant>)
            target = answered;
        else
            target = answered.value<T>();
    };
    return arg;
}

} // namespace erpclient
