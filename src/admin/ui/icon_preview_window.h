#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
struct AppContext;
}

namespace admin {

// The icon preview (TForm1, "Icon Preview"): a set of tank icons on a coloured panel, laid out
// for a screenshot that becomes an icon mod's preview picture.
class IconPreviewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit IconPreviewWindow(core::AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit23; // "Backgr Width "
    QLineEdit *Edit21; // "Backgr Height"
    QLineEdit *Edit1; // "Backgr Color": shows the colour, no text
    QPushButton *folderButton; // "Select Folder with "Icons Pictures Files" Inside"
    QWidget *panel; // the background
    QList<QLabel *> boxes; // the 30 icon boxes, in the order of admin::IconBoxes()

    // The folder button's work after the dialog: the icons of folder (none: keep them), then the
    // typed panel size. A missing icon or a size that is no whole number ends it with the error
    // shown (the boxes loaded before keep their pictures; the height is set before the width is
    // read). False when it ended so.
    bool loadIcons(const QString &folder);
    void setPanelColour(const QColor &colour);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    core::AppContext &m_context;
};

using TForm1 = IconPreviewWindow;

} // namespace admin
