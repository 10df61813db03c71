#pragma once

#include <QColor>
#include <QStyledItemDelegate>

namespace library {

// Draws the entries of the mod list: rows 24 high, bold text in silver on dark themes, a
// rounded tick box in the accent colour, the selection as an accent bar with a soft fill.
// The tick box sits where the style expects the check indicator, so clicks on it still tick.
class ModListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int RowHeight = 24; // at least: a larger font makes rows taller

    // The player's colour for the entries' text; an invalid colour keeps the theme's.
    void setTextColour(const QColor &colour) { m_textColour = colour; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor m_textColour;
};

} // namespace library
