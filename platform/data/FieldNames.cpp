#include "FieldNames.h"

#include <optional>

namespace platform::data {
namespace {

// a view's code unit: UTF-8 and Latin-1 views give bytes, and any beyond ASCII marks a name
// that is not ASCII
char16_t unit(QChar c)
{
    return c.unicode();
}
char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

// FNV-1a over the name with a-z taken as A-Z; none for a name that is not ASCII
std::optional<std::size_t> foldedHash(QAnyStringView name)
{
    std::size_t hash = 14695981039346656037ull;
    bool ascii = true;
    name.visit([&](auto view) {
        for (const auto c : view) {
            char16_t u = unit(c);
            if (u >= 0x80) {
                ascii = false;
                return;
            }
            if (u >= 'a' && u <= 'z')
                u = char16_t(u - 'a' + 'A');
            hash = (hash ^ u) * 1099511628211ull;
        }
    });
    if (!ascii)
        return std::nullopt;
    return hash;
}

} // namespace

void FieldNames::reset(const QList<FieldDef>& defs)
{
    hashes_.clear();
    allAscii_ = true;
    for (int i = 0; i < defs.size(); ++i) {
        if (const std::optional<std::size_t> hash = foldedHash(defs[i].name))
            hashes_.emplace_back(*hash, i);
        else
            allAscii_ = false;
    }
}

int FieldNames::indexOf(const QList<FieldDef>& defs, QAnyStringView name) const
{
    const std::optional<std::size_t> hash = foldedHash(name);
    if (hash) {
        for (const auto& [candidate, index] : hashes_) {
            if (candidate == *hash &&
                QAnyStringView::compare(defs[index].name, name, Qt::CaseInsensitive) == 0)
                return index;
        }
        if (allAscii_)
            return -1;
    }
    // a name beyond ASCII may still equal one without regard to case
    for (int i = 0; i < defs.size(); ++i)
        if (QAnyStringView::compare(defs[i].name, name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace platform::data
