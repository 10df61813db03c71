#include "admin/ui/collection_editor_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace admin {

CollectionEditorWindow::CollectionEditorWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_logic(context)
{
    setObjectName(QStringLiteral("TForm22"));
    setWindowTitle(QStringLiteral("Admin Collection Editor"));
    resize(715, 418);

    auto *pictureRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        pictures[i] = new QLabel(this);
        pictures[i]->setFixedSize(PictureWidth, PictureHeight);
        pictures[i]->setFrameShape(QFrame::Box);
        pictures[i]->setAlignment(Qt::AlignCenter);
        pictureRemove[i] = new QPushButton(QStringLiteral("-"), this);
        pictureAdd[i] = new QPushButton(QStringLiteral("+"), this);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(pictureRemove[i]);
        buttons->addWidget(pictureAdd[i]);
        column->addWidget(pictures[i]);
        column->addLayout(buttons);
        pictureRow->addLayout(column);
        connect(pictureAdd[i], &QPushButton::clicked, this, [this, i] { m_logic.AddPicture(m_collection, i + 1); });
        connect(
            pictureRemove[i], &QPushButton::clicked, this, [this, i] { m_logic.RemovePicture(m_collection, i + 1); });
    }
    nameList = new QListWidget(this);
    nameEdit = new QLineEdit(this);
    nameRemove = new QPushButton(QStringLiteral("-"), this);
    nameAdd = new QPushButton(QStringLiteral("+"), this);
    memo = new QPlainTextEdit(this);
    addSkin = new QPushButton(QStringLiteral("Add selected Skin from Browser"), this);
    save = new QPushButton(QStringLiteral("Save on Server"), this);
    addSkin->setEnabled(false);
    save->setEnabled(false);

    auto *names = new QVBoxLayout;
    names->addWidget(nameList, 1);
    names->addWidget(nameEdit);
    auto *nameButtons = new QHBoxLayout;
    nameButtons->addWidget(nameRemove);
    nameButtons->addWidget(nameAdd);
    names->addLayout(nameButtons);
    auto *list = new QVBoxLayout;
    list->addWidget(memo, 1);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(addSkin);
    listButtons->addWidget(save);
    list->addLayout(listButtons);
    auto *lower = new QHBoxLayout;
    lower->addLayout(names);
    lower->addLayout(list, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pictureRow);
    layout->addLayout(lower, 1);

    connect(nameList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_collection = item->text();
        addSkin->setEnabled(true);
        save->setEnabled(true);
        m_logic.Choose(m_collection);
    });
    connect(nameRemove, &QPushButton::clicked, this, [this] {
        const QListWidgetItem *item = nameList->currentItem();
        m_logic.RemoveName(item && item->isSelected() ? item->text() : QString());
    });
    connect(nameAdd, &QPushButton::clicked, this, [this] { m_logic.AddName(nameEdit->text()); });
    connect(addSkin, &QPushButton::clicked, this, [this] {
        if (const QString path = m_chosenSkin ? m_chosenSkin() : QString(); !path.isEmpty())
            memo->appendPlainText(path);
    });
    connect(save, &QPushButton::clicked, this, [this] { m_logic.Save(m_collection, memoLines()); });
    connect(&m_logic, &CollectionEditor::namesLoaded, this, [this](const QStringList &loaded) {
        nameList->clear();
        nameList->addItems(loaded);
        for (QListWidgetItem *item : nameList->findItems(m_collection, Qt::MatchExactly))
            nameList->setCurrentItem(item);
    });
    connect(&m_logic, &CollectionEditor::collectionLoaded, this,
        [this](const QString &name, const QStringList &lines, const std::array<QString, 3> &files) {
            if (name != m_collection)
                return;
            memo->setPlainText(lines.join(QLatin1Char('\n')));
            for (int n = 1; n <= 3; ++n)
                showPicture(n, files[n - 1]);
        });
    connect(&m_logic, &CollectionEditor::pictureChanged, this, &CollectionEditorWindow::showPicture);
}

QStringList CollectionEditorWindow::memoLines() const
{
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

void CollectionEditorWindow::showPicture(int n, const QString &file)
{
    if (file.isEmpty())
        pictures[n - 1]->clear();
    else
        pictures[n - 1]->setPixmap(
            QPixmap(file).scaled(PictureWidth, PictureHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CollectionEditorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_logic.Open();
}

void CollectionEditorWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    m_logic.Close();
}

} // namespace admin
