#pragma once

#include "Control.h"

#include <QList>
#include <QStringList>

namespace platform::ui {

/// A list of text items with one current item, or several selected ones when `multiSelect`.
class ListBox : public Control {
public:
    const QStringList& items() const { return items_; }
    void setItems(const QStringList& items); ///< clears the selection
    void addItem(const QString& item);
    void clear();

    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool multiSelect) { multiSelect_ = multiSelect; }
    int itemIndex() const { return itemIndex_; } ///< -1 when none
    void setItemIndex(int index);
    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    QList<int> selectedIndexes() const;
    /// What a user's click on an item does: current item, toggled in a multiple selection.
    void clickItem(int index);

    bool focusable() const override { return true; }

private:
    QStringList items_;
    QList<bool> selected_;
    bool multiSelect_ = false;
    int itemIndex_ = -1;
};

} // namespace platform::ui
