#pragma once

#include "admin/ui/admin_page.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace admin {

struct FileReplacement;

// "Admin File Tools / Coordinates": one file replaced in many mod folders of the operator's own
// archive (admin::ReplaceAll), and the way to the coordinates tool.
class AdminFileToolsPage : public AdminPage
{
    Q_OBJECT
public:
    explicit AdminFileToolsPage(core::AppContext &context, QWidget *parent = nullptr);

    QLineEdit *Edit70; // "Main Path before Names"
    QPushButton *Button84; // "..."
    QListWidget *ListBox13; // "Different Cats"
    QListWidget *ListBox15; // "Different Name"
    QLineEdit *Edit71; // "Path after Names (res_mods\1.5.0.0....)"
    QLineEdit *Edit68; // "Old File (only Filename) exp: multiuse.pyc"
    QPushButton *Button82; // "..."
    QLineEdit *Edit69; // "New File (complete with path)"
    QPushButton *Button83; // "..."
    QPushButton *Button85; // "OK, replace all"
    QPushButton *Button86; // "X / Y Coordinates"

    // The root as "..." sets it: the field and the category folders.
    void setMainPath(const QString &root);
    bool replaceAll();

private:
    QStringList categories() const;
};

} // namespace admin
