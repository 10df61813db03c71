#include "admin/ui/icon_preview_window.h"

#include "admin/icon_preview.h"
#include "core/app_context.h"
#include "support/error.h"
#include "support/prompter.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace admin {

IconPreviewWindow::IconPreviewWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , Edit23(new QLineEdit(QString::number(PreviewPanelWidth), this))
    , Edit21(new QLineEdit(QString::number(PreviewPanelHeight), this))
    , Edit1(new QLineEdit(this))
    , folderButton(new QPushButton(QStringLiteral("Select Folder with \"Icons Pictures Files\" Inside"), this))
    , panel(new QWidget(this))
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Icon Preview"));
    resize(988, 494);
    Edit23->setObjectName(QStringLiteral("Edit23"));
    Edit21->setObjectName(QStringLiteral("Edit21"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->installEventFilter(this);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setAutoFillBackground(true);
    panel->setFixedSize(PreviewPanelWidth, PreviewPanelHeight);
    setPanelColour(Qt::black);
    for (const IconBox &box : IconBoxes()) {
        auto *label = new QLabel(panel);
        label->setObjectName(box.file);
        label->setGeometry(box.position.x(), box.position.y(), IconBoxWidth, IconBoxHeight);
        boxes.append(label);
    }

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Be sure that Windows Display scalling is 100%"), this), 0, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Use Printscreen function"), this), 1, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral(" (CTRL+ALT+PrtScr)"), this), 2, 0, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Backgr Width "), this), 3, 0);
    fields->addWidget(Edit23, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("Backgr Height"), this), 4, 0);
    fields->addWidget(Edit21, 4, 1);
    fields->addWidget(new QLabel(QStringLiteral("Backgr Color"), this), 5, 0);
    fields->addWidget(Edit1, 5, 1);
    fields->addWidget(folderButton, 6, 0, 1, 2);
    fields->setRowStretch(7, 1);
    // The panel keeps its size for the screenshot; on a smaller screen it scrolls.
    auto *panelArea = new QScrollArea(this);
    panelArea->setFrameShape(QFrame::NoFrame);
    panelArea->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    panelArea->setWidget(panel);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(panelArea, 1);

    connect(folderButton, &QPushButton::clicked, this, [this] {
        loadIcons(m_context.prompter.chooseFolder(
            QStringLiteral("Bitte ein Verzeichnis auswählen"), QCoreApplication::applicationDirPath()));
    });
}

bool IconPreviewWindow::loadIcons(const QString &folder)
{
    try {
        if (!folder.isEmpty()) {
            for (int i = 0; i < boxes.size(); ++i) {
                const QString file = QDir(folder).filePath(IconBoxes().at(i).file);
                QPixmap picture;
                if (!picture.load(file))
                    throw support::Error(
                        QStringLiteral("Cannot open file \"%1\".").arg(QDir::toNativeSeparators(file)));
                boxes[i]->setPixmap(picture);
                boxes[i]->resize(picture.size()); // the box takes its picture's size
            }
        }
        panel->setFixedHeight(PanelSize(Edit21->text()));
        panel->setFixedWidth(PanelSize(Edit23->text()));
    } catch (const support::Error &e) {
        m_context.prompter.message(e.text(), support::Prompter::Kind::Error);
        return false;
    }
    return true;
}

void IconPreviewWindow::setPanelColour(const QColor &colour)
{
    for (QWidget *widget : {static_cast<QWidget *>(panel), static_cast<QWidget *>(Edit1)}) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Base, colour);
        widget->setPalette(palette);
    }
}

bool IconPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::MouseButtonRelease) {
        const QColor colour = QColorDialog::getColor(panel->palette().color(QPalette::Window), this);
        if (colour.isValid())
            setPanelColour(colour);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace admin
