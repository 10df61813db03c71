#pragma once

#include "admin/console_action.h"

namespace admin {

// Why a category name cannot be used, empty when it can: a "," or a quote would split the
// catalogue lines of its mods, an empty name makes an empty button.
QString CategoryNameRefusal(const QString &name);

// The "Cat. Manag." page's server work: the category list "Categorys_Server.txt" and the
// single categories "SC.txt". Saving asks first when the server's file is no longer the one
// the page loaded.
class CategoryEditor : public ConsoleAction
{
    Q_OBJECT
public:
    using ConsoleAction::ConsoleAction;
    ~CategoryEditor() override { waitUntilIdle(); }

    // "Save Cat List": refuses a bad name (nothing written); otherwise Categorys_Server.txt,
    // then SC.txt, each saved in DataDir and uploaded (both or, when the operator keeps another
    // operator's change, neither); "OK"; saved. loaded* are the lists as the page loaded them.
    bool SaveCategoryLists(const QStringList &categories, const QStringList &singles,
        const QStringList &loadedCategories, const QStringList &loadedSingles);

signals:
    void saved(bool saved);
};

} // namespace admin
