#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

namespace support {

// A titled list of alternatives, one of which (or none) is chosen, laid out in two columns that
// fill top to bottom and then the second column. Only the player's clicks are reported; the
// program sets the choice without a signal.
class ChoiceGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit ChoiceGroup(const QString &name, QWidget *parent = nullptr);

    // selected: the position to choose, -1 for none.
    void setItems(const QStringList &items, int selected);
    QStringList items() const { return m_items; }
    int itemIndex() const; // -1 when nothing is chosen
    void setItemIndex(int position); // -1 clears the choice

signals:
    void choiceClicked(int position);

private:
    QButtonGroup *m_buttons;
    QGridLayout *m_grid;
    QStringList m_items;
};

} // namespace support
