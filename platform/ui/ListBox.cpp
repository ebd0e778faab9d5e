/*
 * Keeps the item texts and one selected flag per item, two lists that must stay the same length,
 * beside a current index that is -1 for none.
 */
#include "ListBox.h"

namespace platform::ui {

void ListBox::setItems(const QStringList& items)
{
    items_ = items;
    selected_ = QList<bool>(items.size(), false);
    itemIndex_ = -1;
    notify(ControlChange::Items);
}

void ListBox::addItem(const QString& item)
{
    items_.append(item);
    selected_.append(false);
    notify(ControlChange::Items);
}

void ListBox::clear()
{
    setItems({});
}

void ListBox::setItemIndex(int index)
{
    // An index out of range, such as 5 in a list of 3, becomes -1; in single selection that also
    // clears every flag.
    if (index < -1 || index >= items_.size())
        index = -1;
    itemIndex_ = index;
    if (!multiSelect_)
        for (int i = 0; i < selected_.size(); ++i)
            selected_[i] = i == index;
    notify(ControlChange::Selection);
}

bool ListBox::isSelected(int index) const
{
    return index >= 0 && index < selected_.size() && selected_[index];
}

void ListBox::setSelected(int index, bool selected)
{
    if (index < 0 || index >= selected_.size())
        return;
    // Goes through setItemIndex so that the item selected before loses its flag.
    if (!multiSelect_ && selected) {
        setItemIndex(index);
        return;
    }
    selected_[index] = selected;
    notify(ControlChange::Selection);
}

QList<int> ListBox::selectedIndexes() const
{
    QList<int> indexes;
    for (int i = 0; i < selected_.size(); ++i)
        if (selected_[i])
            indexes.append(i);
    return indexes;
}

void ListBox::clickItem(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    if (multiSelect_) {
        // Set directly, because setItemIndex would send a Selection notice of its own before the
        // one from setSelected.
        itemIndex_ = index;
        setSelected(index, !selected_[index]);
    } else {
        setItemIndex(index);
    }
}

} // namespace platform::ui
