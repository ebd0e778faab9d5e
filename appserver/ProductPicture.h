#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

namespace appserver {

/// The product-code picture: an edit mask whose groups of positions are the code's levels
/// ("99.999.9999": levels of 2, 3 and 4 positions). Codes are stored without the literals.
class ProductPicture {
public:
    explicit ProductPicture(const QString& mask);
    /// The picture kept in the database (kind 0); raises platform::Error when there is none.
    static ProductPicture load(QSqlDatabase& db);

    QString mask() const { return mask_; }
    int levels() const { return int(accumulated_.size()); }
    /// Code length up to a level, 1-based; raises platform::Error for a level outside the picture.
    int lengthAtLevel(int level) const;
    /// The code as typed, with the mask's literals and blanks taken out.
    static QString storedCode(const QString& typed);

private:
    QString mask_;
    QList<int> accumulated_;
};

} // namespace appserver
