/*
 * Builds a tabbed window that lists the installed skins and deletes one or all of them on request.
 * Rows arrive through the changed signal that setLogic connects, and showing the window asks the
 * installed list for a refresh. Deletions go straight to the skin file functions, so the handlers
 * take the rows out themselves and then reload the favourites. Closing the window hands the
 * current tank back to the manager.
 */
#include "skins/ui/my_collection_window.h"

#include "core/app_context.h"
#include "skins/skin_files.h"
#include "skins/skin_manager.h"
#include "support/error.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace skins {

MyCollectionWindow::MyCollectionWindow(core::AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(context)
{
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral(" My Collection"));
    resize(692, 339); // a layout: the window can grow with its content

    pages = new QTabWidget(this);
    auto *installedPage = new QWidget(pages);
    auto *pageLayout = new QHBoxLayout(installedPage);
    installedList = new QListWidget(installedPage);
    pageLayout->addWidget(installedList, 1);
    auto *buttons = new QVBoxLayout;
    deleteButton = new QPushButton(QStringLiteral("Delete selected Skin"), installedPage);
    deleteAllButton = new QPushButton(QStringLiteral("Delete ALL Skins from WoT"), installedPage);
    buttons->addWidget(deleteButton);
    buttons->addWidget(deleteAllButton);
    buttons->addStretch();
    pageLayout->addLayout(buttons);
    pages->addTab(installedPage, QStringLiteral("All installed Skins"));

    auto *favouritesPage = new QWidget(pages);
    auto *favouritesLayout = new QVBoxLayout(favouritesPage);
    favouritesList = new QListWidget(favouritesPage);
    favouritesLayout->addWidget(favouritesList);
    pages->addTab(favouritesPage, QStringLiteral("Favourites"));
    // Only the tab is hidden: the page and its list exist, so loadFavourites can fill
    // favouritesList regardless.
    pages->setTabVisible(1, false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);

    connect(deleteButton, &QPushButton::clicked, this, &MyCollectionWindow::deleteSelected);
    connect(deleteAllButton, &QPushButton::clicked, this, &MyCollectionWindow::deleteAll);
}

void MyCollectionWindow::setLogic(InstalledSkinList *installed, SkinManager *manager)
{
    m_installed = installed;
    m_manager = manager;
    // Call this once, with a non-null list: a further call adds a connection without dropping the
    // earlier one.
    connect(installed, &InstalledSkinList::changed, this, [this](const QStringList &skins) {
        installedList->clear();
        installedList->addItems(skins);
    });
}

void MyCollectionWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    pages->setCurrentIndex(0);
    if (m_installed)
        m_installed->RefreshInstalledSkins();
    loadFavourites();
}

void MyCollectionWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // chosenTank returns a copy, so the argument stays valid even if ChooseTank changes the
    // manager's own tank.
    if (m_manager && !m_manager->chosenTank().isEmpty())
        m_manager->ChooseTank(m_manager->chosenTank());
}

void MyCollectionWindow::loadFavourites()
{
    Favourites favourites(m_context);
    favourites.load();
    favouritesList->clear();
    favouritesList->addItems(favourites.lines);
}

void MyCollectionWindow::deleteSelected()
{
    QListWidgetItem *item = installedList->currentItem();
    if (!item)
        return;
    // The error ends here as a log line, because Qt does not support exceptions leaving a slot.
    try {
        DeleteInstalledSkin(m_context, item->text());
    } catch (const support::Error &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
    }
    // Deleting the item also takes its row out of the list, so its text has to be read before
    // this.
    delete item;
    loadFavourites();
}

void MyCollectionWindow::deleteAll()
{
    // The names are collected before the list is cleared, so the rows shown now decide what is
    // deleted.
    QStringList names;
    for (int i = 0; i < installedList->count(); ++i)
        names.append(installedList->item(i)->text());
    DeleteAllSkins(m_context, names);
    installedList->clear();
    loadFavourites();
}

} // namespace skins
