/*
 * Makes one radio button per item and gives it the item's position as its group id, so clicks,
 * queries and selections all deal in the same numbers.
 */
#include "support/ui/choice_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace support {

ChoiceGroup::ChoiceGroup(const QString &name, QWidget *parent)
    : QGroupBox(parent)
    , m_buttons(new QButtonGroup(this))
    , m_grid(new QGridLayout(this))
{
    setObjectName(name);
    connect(m_buttons, &QButtonGroup::idClicked, this, &ChoiceGroup::choiceClicked);
}

void ChoiceGroup::setItems(const QStringList &items, int selected)
{
    for (QAbstractButton *button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    m_items = items;
    // Rounded up so that the first column takes the odd item: 5 items give 3 rows, and position 3
    // lands in row 0 of column 1. With no items rows is 0, but the loop that divides by it does
    // not run.
    const qsizetype rows = (items.size() + 1) / 2;
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        button->setToolTip(items.at(i)); // long names are cut at the column's width
        m_buttons->addButton(button, int(i));
        m_grid->addWidget(button, int(i % rows), int(i / rows));
    }
    setItemIndex(selected);
}

int ChoiceGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void ChoiceGroup::setItemIndex(int position)
{
    // An exclusive group keeps one button checked; clearing needs it non-exclusive for a moment.
    m_buttons->setExclusive(false);
    // A position no button has, such as -1, unchecks them all.
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(m_buttons->id(button) == position);
    m_buttons->setExclusive(true);
}

} // namespace support
