#pragma once

#include "admin/ui/admin_page.h"

#include <QStringList>

#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace admin {

class CategoryEditor;

// What the category page needs from the main window's library, filled where the console is
// created. A missing hook does nothing.
struct CategoryHooks
{
    // The single categories (SC.txt) the library's last catalogue refresh loaded.
    std::function<QStringList()> singleCategories;
    // After a save: the library takes the saved lists (the main window shows the new category
    // group) and returns its single categories.
    std::function<QStringList()> reloadCategories;
};

// "Cat. Manag.": the category list (Memo2, reloaded from DataDir/Categorys_Server.txt whenever
// the page is shown) and the single categories (ListBox1). The server work is the
// CategoryEditor's.
class CategoryManagementPage : public AdminPage
{
    Q_OBJECT
public:
    explicit CategoryManagementPage(core::AppContext &context, QWidget *parent = nullptr);
    // Waits for a running server action, whose results no longer reach the page.
    ~CategoryManagementPage() override;

    void setHooks(CategoryHooks hooks) { m_hooks = std::move(hooks); }
    CategoryEditor &editor() { return *m_editor; }

    void consoleShown() override;

    QPlainTextEdit *Memo2;
    QListWidget *ListBox1;
    QLineEdit *Edit13;
    QPushButton *plus, *minus, *Button1;

private:
    void reload();
    void reloadCategoryText();
    void addSingle();
    void save();
    void saved(bool saved);

    CategoryHooks m_hooks;
    CategoryEditor *m_editor;
    QStringList m_loadedCategories, m_loadedSingles; // as loaded: a save checks the server against them
    bool m_singlesEdited = false;
};

} // namespace admin
