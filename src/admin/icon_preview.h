#pragma once

#include <QList>
#include <QPoint>
#include <QString>

namespace admin {

// The icon preview's layout: one box per tank icon on the background panel, five columns of
// one nation each, six rows.
struct IconBox
{
    QString file; // in the chosen folder
    QPoint position; // top left, in the panel
};

inline constexpr int IconBoxWidth = 80;
inline constexpr int IconBoxHeight = 24;
inline constexpr int PreviewPanelWidth = 572;
inline constexpr int PreviewPanelHeight = 358;

// The 30 boxes, column by column, top to bottom.
const QList<IconBox> &IconBoxes();

// A size field's decimal pixels; throws support::Error ("'<text>' is not a valid integer value")
// for anything else.
int PanelSize(const QString &text);

} // namespace admin
