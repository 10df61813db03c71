/*
 * Paints each row by hand and asks the style only where the check indicator and the text belong.
 * paint lays down the background, then the tick box, then the text, each over what came before,
 * inside the height that sizeHint asks for. The model is only read here; ticking stays with the
 * base class's event handling.
 */
#include "library/ui/mod_list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace library {

namespace {

// The outline of an empty tick box takes this colour too, even when m_textColour replaces it for
// the text.
QColor textColour(const QPalette &palette)
{
    // Silver reads well on the dark themes; light themes keep their own text colour.
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(0xc0, 0xc0, 0xc0) : palette.color(QPalette::Text);
}

} // namespace

void ModListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // Fills in the text, font and check state from the model; the style needs them below to place
    // the indicator and the text.
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QPalette &palette = opt.palette;
    const QColor accent = palette.color(QPalette::Highlight);
    const bool selected = opt.state & QStyle::State_Selected;
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect row = opt.rect;
    if (selected) {
        QColor fill = accent;
        fill.setAlpha(70);
        painter->fillRect(row, fill);
        painter->fillRect(QRect(row.left(), row.top(), 3, row.height()), accent);
    } else if (opt.state & QStyle::State_MouseOver) {
        QColor hover = palette.color(QPalette::Text);
        hover.setAlpha(18);
        painter->fillRect(row, hover);
    }

    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    // A box a little larger than the style's, on the same centre, so it reads at the list's font size.
    const qreal side = qMin<qreal>(16, opt.rect.height() - 6);
    // In a row 24 high the side is min(16, 18) = 16; only a row below 22 would shrink the box.
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(check).center());
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 3, 3);
    if (ticked) {
        painter->fillPath(boxPath, accent);
        QPen tick(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(tick);
        // The points are fractions of the box, so the tick scales with it: at side 16 it runs from
        // (3.5, 8.3) down to (6.7, 11.5) and up to (12.5, 4.8).
        const QPointF a(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        const QPointF b(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        const QPointF c(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        painter->drawPolyline(QPolygonF({a, b, c}));
    } else {
        QColor border = textColour(palette);
        border.setAlpha(150);
        painter->setPen(QPen(border, 1.2));
        painter->drawPath(boxPath);
    }

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(4, 0, 0, 0);
    painter->setFont(opt.font);
    // Selection wins over the player's colour, so the text stays readable on the accent fill.
    painter->setPen(selected         ? palette.color(QPalette::HighlightedText)
            : m_textColour.isValid() ? m_textColour
                                     : textColour(palette));
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize ModListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A font 14 high keeps the row at 24, one 20 high gives 28.
    size.setHeight(std::max(RowHeight, option.fontMetrics.height() + 8));
    return size;
}

} // namespace library
