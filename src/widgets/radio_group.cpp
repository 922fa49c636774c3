/*
 * Builds radio buttons whose ids in the button group equal their item indexes, and follows the
 * group's toggles to keep current_. User action and setItemIndex take the same path; quiet_
 * decides whether the signal goes out.
 */
#include "widgets/radio_group.h"

#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), items_(items)
{
    setAccessibleName(caption);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setAccessibleName(items[i]);
        group_.addButton(button, i);
        // columns must be above zero. With 2 columns, item 3 lands in row 1, column 1.
        layout->addWidget(button, i / columns, i % columns);
    }
    // Toggled rather than clicked, so that arrow keys and accessible actions
    // count and a click on the chosen item does not.
    connect(&group_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        // A change toggles two buttons, and the one switched off is ignored here.
        if (!checked || index == current_)
            return;
        // Set before the signal, so that a slot calling itemIndex() gets the new value.
        current_ = index;
        if (!quiet_)
            emit itemIndexChanged(index);
    });
}

void RadioGroup::setItemIndex(int index)
{
    quiet_ = true;
    // An index without a button, such as -1, leaves the selection alone.
    if (QAbstractButton* button = group_.button(index))
        button->setChecked(true);
    quiet_ = false;
}

QString RadioGroup::itemText(int index) const
{
    return items_.value(index);
}
