#pragma once

#include <QVariant>

/// A conversion factor as the stock routines read it: null, zero or negative means no
/// conversion (1), so no line moves zero stock units.
double effectiveFactor(const QVariant& factor);

/// An exploded component's quantities: in its own unit and in its stock product's unit.
struct ComponentQuantities {
    double quantity = 0;      ///< QTTOTLANCTO
    double stockQuantity = 0; ///< QTLANCTOEST
};

/// The component line for `finishedQuantity` units of the finished product, given the
/// composition's quantity per unit and the component's conversion factor. The factor times the
/// quantity per unit is kept at extended precision before the last product.
ComponentQuantities explodeComponent(double finishedQuantity, double quantityPerUnit,
                                     const QVariant& factor);

/// The four values an item takes from its stock position: all 0 unless the unit cost is above 0.
struct ItemPrice {
    double unitValue = 0;  ///< VRUNILANCTO
    double totalValue = 0; ///< VRTOTLANCTO
    double stockValue = 0; ///< VRLANCTOEST
    double grossValue = 0; ///< VRLANCTOBRUT
};

/// Prices `quantity` from a position's unit and gross costs; a null cost counts as none.
ItemPrice priceFromPosition(double quantity, const QVariant& unitCost, const QVariant& grossCost);

/// The finished product's posting line, valued from its unit value or from its components.
struct PostingLineValues {
    double grossValue = 0;    ///< VRLANCTOBRUT
    double stockValue = 0;    ///< VRLANCTOEST
    double totalValue = 0;    ///< VRTOTLANCTO
    double unitValue = 0;     ///< VRUNILANCTO
    double stockQuantity = 0; ///< QTLANCTOEST
};

/// Values the posting line of `quantity` units. A null or zero `unitValue` takes the value from
/// `componentsTotal` (the caller refuses a zero total first); a given one values the line by
/// itself. A factor of zero or below counts as 1.
PostingLineValues valuePostingLine(double quantity, const QVariant& unitValue,
                                   const QVariant& factor, double componentsTotal);
