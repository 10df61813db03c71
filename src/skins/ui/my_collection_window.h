#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
class QTabWidget;

namespace core {
struct AppContext;
}

namespace skins {

class InstalledSkinList;
class SkinManager;

// "My Collection" (TForm17): the skins installed through the skin manager, with deletion of one
// or all of them. The favourites list sits on a page the player never sees.
class MyCollectionWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MyCollectionWindow(core::AppContext &context, QWidget *parent = nullptr);

    // The list it shows; closing re-runs the manager's tank choice, so that its status line shows
    // the current state.
    void setLogic(InstalledSkinList *installed, SkinManager *manager);

    QTabWidget *pages;
    QListWidget *installedList; // ListBox2
    QPushButton *deleteButton; // Button6
    QPushButton *deleteAllButton; // Button8
    QListWidget *favouritesList; // ListBox1, on the hidden page

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void deleteSelected();
    void deleteAll();
    void loadFavourites();

    core::AppContext &m_context;
    InstalledSkinList *m_installed = nullptr;
    SkinManager *m_manager = nullptr;
};
using TForm17 = MyCollectionWindow;

} // namespace skins
