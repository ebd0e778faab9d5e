#pragma once

#include <QList>
#include <QString>

namespace erpclient {

/// A code picture: levels of a tree code, read from a picture mask such as "99.999.9999" (or
/// from the edit mask made of it, "99.999.9999;0; ").
///
/// Every character that takes a value (9, 0, #, A, a, L, l, C, c) is a code position; any
/// other character is a literal that separates two levels and is not part of the code
/// (codes are held and typed without the separators).
class TDBPicture {
public:
    TDBPicture() = default;
    explicit TDBPicture(const QString& pictureMask);

    const QString& pictureMask() const { return mask_; }
    /// The edit mask for an input of this picture: literals not kept, blank for an empty place.
    QString editMask() const;

    /// Number of levels of the picture.
    int GetTtNiveis() const;
    /// Accumulated code length up to the level given as decimal text ("1" is the first level);
    /// 0 for level 0 or a text that is no number, the full length past the last level.
    int TamAcNivel(const QString& level) const;

private:
    QString mask_;
    QList<int> levelLengths_;
};

} // namespace erpclient
