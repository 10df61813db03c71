#include "admin/ui/delete_files_page.h"

#include "admin/clean_up_lists.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace admin {

DeleteFilesOnUserPcPage::DeleteFilesOnUserPcPage(core::AppContext &context, QWidget *parent)
    : AdminPage(context, Page::DeleteFilesOnUserPc, parent)
    , Button80(new QPushButton(QStringLiteral("Load Lists from Server"), this))
    , ListBox14(new QListWidget(this))
    , Edit72(new QLineEdit(this))
    , Button90(new QPushButton(QStringLiteral("Add Version"), this))
    , Button91(new QPushButton(QStringLiteral("Remove selected"), this))
    , Memo20(new QPlainTextEdit(this))
    , Memo21(new QPlainTextEdit(this))
    , Button81(new QPushButton(QStringLiteral("OK Save"), this))
    , m_lists(new CleanUpLists(context, this))
{
    for (auto [widget, name] : std::initializer_list<std::pair<QWidget *, const char *>> {{Button80, "Button80"},
             {ListBox14, "ListBox14"}, {Edit72, "Edit72"}, {Button90, "Button90"}, {Button91, "Button91"},
             {Memo20, "Memo20"}, {Memo21, "Memo21"}, {Button81, "Button81"}})
        widget->setObjectName(QLatin1String(name));
    Memo21->setReadOnly(true);
    Memo21->setPlainText(
        QStringList {QStringLiteral("The Files in the List will be everytime deleted if the User start Varnok !!! "),
            QStringLiteral("No Rules! (If the Files exists = Delete) ! This function can help to delete OLD / WRONG "
                           "Multiuse "),
            QStringLiteral("Files... or and This function can help to delete Files from other Mods/ Modpacks."),
            QStringLiteral("(IF THE FILE LIST EMPTY... The Function is disabled for Users)")}
            .join(QLatin1Char('\n')));
    Edit72->setPlaceholderText(QStringLiteral("1.5.0.0"));

    auto *grid = new QGridLayout;
    grid->addWidget(Button80, 0, 0);
    grid->addWidget(
        new QLabel(QStringLiteral("Remove this \"old\" version Folders from the Users GAME Directoy"), this), 1, 0);
    grid->addWidget(
        new QLabel(
            QStringLiteral("This is important to make MultiSync fast and to save Space on Users Computer."), this),
        2, 0);
    grid->addWidget(ListBox14, 3, 0, 3, 1);
    grid->addWidget(Edit72, 6, 0);
    grid->addWidget(Button90, 7, 0);
    grid->addWidget(Button91, 8, 0);
    grid->addWidget(new QLabel(QStringLiteral("Delete Files from: GAMEPATH+\\"), this), 1, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("exp: res_mods\\1.5.0.0\\scripts\\client\\gui\\mods\\old_mod.pyc"), this), 2, 1);
    grid->addWidget(Memo20, 3, 1, 4, 1);
    grid->addWidget(Button81, 7, 1);
    grid->addWidget(Memo21, 8, 1, 2, 1);
    pageLayout()->addLayout(grid);

    connect(Button80, &QPushButton::clicked, m_lists, &CleanUpLists::Load);
    connect(m_lists, &CleanUpLists::loaded, this, [this](const QStringList &files, const QStringList &versions) {
        m_loaded = true;
        Memo20->setPlainText(files.join(QLatin1Char('\n')));
        showVersions(versions);
    });
    connect(m_lists, &CleanUpLists::versionsChanged, this, &DeleteFilesOnUserPcPage::showVersions);
    connect(Button81, &QPushButton::clicked, this, [this] {
        const QString text = Memo20->toPlainText();
        m_lists->SaveFileList(text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
    });
    connect(Button90, &QPushButton::clicked, this, [this] { m_lists->AddVersion(Edit72->text()); });
    connect(Button91, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem *item = ListBox14->currentItem())
            m_lists->RemoveVersion(item->text());
    });
    connect(ListBox14, &QListWidget::currentRowChanged, this, &DeleteFilesOnUserPcPage::refreshButtons);
    connect(m_lists, &ConsoleAction::busyChanged, this, &DeleteFilesOnUserPcPage::refreshButtons);
    refreshButtons();
}

DeleteFilesOnUserPcPage::~DeleteFilesOnUserPcPage()
{
    m_lists->disconnect(this);
}

void DeleteFilesOnUserPcPage::showVersions(const QStringList &versions)
{
    ListBox14->clear();
    ListBox14->addItems(versions);
    refreshButtons();
}

void DeleteFilesOnUserPcPage::refreshButtons()
{
    const bool idle = !m_lists->busy();
    Button80->setEnabled(idle);
    Button81->setEnabled(idle && m_loaded);
    Button90->setEnabled(idle && m_loaded);
    Button91->setEnabled(idle && ListBox14->currentItem());
}

} // namespace admin
