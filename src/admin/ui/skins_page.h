#pragma once

#include "admin/skin_tree_admin.h"
#include "admin/ui/admin_page.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace admin {

// The windows the "Skins" page opens, filled where the console is created. A missing hook
// makes its button do nothing.
struct SkinsPageHooks
{
    std::function<void()> openCollectionEditor; // "Edit Skin COLLECTIONS" (TForm22)
    std::function<void()> openUserUploads; // "User Uploads" (TForm5)
    std::function<void()> openIncompatibleMods; // "Incompatible Mods" (TIncModSkins)
    // "...": the skin developers window (TForm19) with the drop-down's authors.
    std::function<void(const QStringList &authors)> openDevelopers;
};

// "Skins": the server's skin tree, one level after the other (country, type, tank, skin
// archive), with the tools of each level, and "STAY ON TOP", which keeps the whole console above
// other windows while checked. The page shows and forwards; the work is SkinTreeAdmin's.
class SkinsPage : public AdminPage
{
    Q_OBJECT
public:
    explicit SkinsPage(core::AppContext &context, QWidget *parent = nullptr);

    void setHooks(SkinsPageHooks hooks) { m_hooks = std::move(hooks); }
    SkinTreeAdmin &logic() { return m_logic; }
    // The authors of the drop-down (TForm19 closed).
    void setSkinCreators(const QStringList &authors);
    // The current place in the tree.
    SkinTreeChoice choice() const;

    void consoleClosed() override;

    QRadioButton *skinsOn, *skinsOff; // RadioGroup10 "Skins ON / OFF ?"
    QLabel *countryLabel; // Label63: a click reloads the countries
    QListWidget *countryList, *typeList, *tankList, *fileList; // ListBox5 to ListBox8
    QLineEdit *countryEdit, *typeEdit, *tankEdit; // Edit58, Edit60, Edit61
    QPushButton *countryRemove, *countryAdd; // Button40, Button41
    QPushButton *typeRemove, *typeAdd; // Button43, Button44
    QPushButton *tankRemove, *tankAdd; // Button45, Button46
    QPushButton *uploadFile; // Button42
    QLineEdit *uploadPath; // Edit59 "UL PATH"
    QCheckBox *dontLog; // CheckBox5
    QPushButton *deleteSkin; // Button47
    std::array<QLabel *, 3> pictures; // Image6, Image8, Image9
    std::array<QPushButton *, 3> pictureAdd, pictureRemove;
    QComboBox *author; // ComboBox5
    QPushButton *editAuthors; // Button57 "..."
    QLineEdit *authorUrl; // Edit65
    QPushButton *uploadAuthorInfo; // Button56
    QLabel *infoProgress; // Label85
    QPushButton *collections, *userUploads, *incompatibleMods; // Button64, Button62, Button95
    QCheckBox *stayOnTop; // CheckBox12

signals:
    void stayOnTopChanged(bool on);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Level { None, Country, Type, Tank, File };
    void enableFrom(Level chosen);
    void choose(Level level);
    void showPicture(int n, const QString &file);
    void clearSkin();
    QStringList items(const QListWidget *list) const;

    SkinTreeAdmin m_logic;
    SkinsPageHooks m_hooks;
    bool m_restyling = false;
};

} // namespace admin
