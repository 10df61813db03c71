#include "library/ui/main_window.h"

#include "core/app_context.h"
#include "library/library_state.h"
#include "library/mod_list.h"
#include "support/error.h"
#include "support/text_file.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace library {

namespace {
const int EnglishNameRole = Qt::UserRole;
const int ModNumberRole = Qt::UserRole + 1;
} // namespace

MainWindow::MainWindow(core::AppContext &context, LibraryState &state, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
    , m_state(state)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Varnok v 1.0.2"));
    resize(1000, 640);

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    QFont headerFont = statusLabel->font();
    headerFont.setPointSize(headerFont.pointSize() + 3);
    headerFont.setBold(true);
    statusLabel->setFont(headerFont);
    updateProgress = new QProgressBar(this);
    updateProgress->setTextVisible(false);
    updateProgress->setMaximumHeight(8);

    auto *categoryBox = new QGroupBox(QStringLiteral("Categorys"), this);
    m_categoryGrid = new QGridLayout(categoryBox);
    m_categories = new QButtonGroup(this);
    m_categories->setExclusive(true);
    connect(m_categories, &QButtonGroup::idClicked, this, [this] { FillModList(); });

    modList = new QListWidget(this);
    modList->setObjectName(QStringLiteral("modList"));
    modList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(modList, &QListWidget::itemChanged, this, &MainWindow::entryChanged);
    connect(modList, &QListWidget::currentItemChanged, this, [this] { showDetails(); });

    modMenu = new QMenu(this);
    QAction *resetFiles = modMenu->addAction(QStringLiteral("Reset this Mod (Files)"));
    QAction *resetSettings = modMenu->addAction(QStringLiteral("Reset the Mod SETTINGS to default"));
    auto entryText = [this] { return modList->currentItem() ? modList->currentItem()->text() : QString(); };
    connect(resetFiles, &QAction::triggered, this, [this, entryText] { emit resetFilesRequested(entryText()); });
    connect(resetSettings, &QAction::triggered, this, [this, entryText] { emit resetSettingsRequested(entryText()); });
    connect(modList, &QListWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { modMenu->popup(modList->viewport()->mapToGlobal(at)); });

    installButton = new QPushButton(QStringLiteral("Install selected Mods"), this);
    installButton->setObjectName(QStringLiteral("installButton"));
    installButton->setMinimumHeight(40);
    connect(installButton, &QPushButton::clicked, this, &MainWindow::installRequested);
    downloadLabel = new QLabel(context.uiTexts[core::UiTexts::DownloadContent] + QStringLiteral("0 MB"), this);
    downloadLabel->setObjectName(QStringLiteral("downloadLabel"));
    smallProgress = new QProgressBar(this);
    smallProgress->setTextVisible(false);
    smallProgress->setMaximumHeight(8);

    description = new QTextEdit(this);
    description->setReadOnly(true);

    auto *left = new QVBoxLayout;
    left->addWidget(modList, 1);
    left->addWidget(smallProgress);
    left->addWidget(downloadLabel);
    left->addWidget(installButton);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addWidget(description, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(statusLabel);
    layout->addWidget(updateProgress);
    layout->addWidget(categoryBox);
    layout->addLayout(body, 1);
}

void MainWindow::setCategories(const QStringList &categories)
{
    for (QAbstractButton *button : m_categories->buttons()) {
        m_categories->removeButton(button);
        delete button;
    }
    for (int i = 0; i < categories.size(); ++i) {
        auto *button = new QPushButton(categories.at(i));
        button->setCheckable(true);
        m_categories->addButton(button, i);
        m_categoryGrid->addWidget(button, i / m_columns, i % m_columns);
    }
}

void MainWindow::setCategoryColumns(int columns)
{
    m_columns = qBound(1, columns, 10);
    const QList<QAbstractButton *> buttons = m_categories->buttons();
    for (int i = 0; i < buttons.size(); ++i)
        m_categoryGrid->addWidget(buttons.at(i), i / m_columns, i % m_columns);
}

QString MainWindow::selectedCategory() const
{
    QAbstractButton *button = m_categories->checkedButton();
    return button ? button->text() : QString();
}

void MainWindow::selectCategory(int index)
{
    if (QAbstractButton *button = m_categories->button(index))
        button->setChecked(true);
    FillModList();
}

void MainWindow::FillModList()
{
    if (!m_categories->checkedButton() && !m_categories->buttons().isEmpty())
        m_categories->buttons().first()->setChecked(true);
    const QString category = selectedCategory();
    m_filling = true;
    modList->clear();
    QListWidgetItem *firstTicked = nullptr;
    for (const ModListEntry &entry : library::FillModList(m_state, m_context.DataDir, category)) {
        auto *item = new QListWidgetItem(entry.text, modList);
        item->setData(EnglishNameRole, entry.englishName);
        item->setData(ModNumberRole, entry.modNumber);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
        if (entry.ticked && !firstTicked)
            firstTicked = item;
    }
    m_filling = false;
    if (firstTicked)
        modList->setCurrentItem(firstTicked);
    else if (modList->count() > 0)
        modList->setCurrentRow(0);
}

QStringList MainWindow::categoryEntries() const
{
    QStringList names;
    for (int i = 0; i < modList->count(); ++i)
        names.append(modList->item(i)->data(EnglishNameRole).toString());
    return names;
}

void MainWindow::setEntryChecked(const QString &modNumber, bool checked)
{
    const bool filling = m_filling;
    m_filling = true;
    for (int i = 0; i < modList->count(); ++i)
        if (modList->item(i)->data(ModNumberRole).toString() == modNumber)
            modList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_filling = filling;
}

void MainWindow::entryChanged(QListWidgetItem *item)
{
    if (m_filling)
        return;
    modList->setCurrentItem(item);
    const QString englishName = item->data(EnglishNameRole).toString();
    if (item->checkState() == Qt::Checked)
        emit modTicked(selectedCategory(), englishName);
    else
        emit modUnticked(selectedCategory(), englishName);
}

void MainWindow::showDetails()
{
    description->clear();
    QListWidgetItem *item = modList->currentItem();
    if (!item)
        return;
    const QString n = item->data(ModNumberRole).toString();
    const QString dataDir = m_context.DataDir;
    for (const QString &name : {QStringLiteral("TXT/") + n + QStringLiteral("Info-")
                 + m_context.settings.values().language + QStringLiteral(".txt"),
             QStringLiteral("TXT/") + n + QStringLiteral("Info.txt")}) {
        if (QFileInfo::exists(dataDir + name)) {
            try {
                description->setPlainText(support::TextFile::read(dataDir + name).lines.join(QLatin1Char('\n')));
            } catch (const support::Error &) { }
            break;
        }
    }
    const QString info = dataDir + QStringLiteral("INF_INFO/") + n + QStringLiteral(".inf");
    if (!QFileInfo::exists(info))
        return;
    try {
        const QStringList lines = support::TextFile::read(info).lines;
        if (lines.size() < 4)
            return;
        description->append(QString());
        description->append(QStringLiteral("Upload Date: ") + lines.value(4));
        description->append(QStringLiteral("Uploader: ") + lines.at(0));
        description->append(m_context.uiTexts[core::UiTexts::Developer] + lines.at(1));
        if (!lines.at(2).isEmpty()) {
            description->append(QString());
            description->append(QStringLiteral("Source Link: ") + lines.at(2));
        }
    } catch (const support::Error &) { }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closing();
}

} // namespace library
