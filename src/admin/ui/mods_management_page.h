#pragma once

#include "admin/admin_console.h"
#include "admin/mod_publisher.h"
#include "admin/ui/admin_page.h"
#include "options/option_editor.h"

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace library {
class PictureView;
}

namespace support {
class ChoiceGroup;
}

namespace admin {

// What the publishing page needs from the rest of the program, filled where the console is
// created. A missing hook makes its action do nothing.
struct ModsManagementHooks
{
    // The main window's mod-number label: shows the number and runs its click, which loads that
    // mod's upload template onto this page.
    std::function<void(const QString &modNumber)> runModNumberLabel;
    // "REUPLOAD FULL CAT": chooses the next mod of the main window's list and shows its details;
    // returns its number, or an empty text when the chosen mod is the last of its list.
    std::function<QString()> chooseNextMod;
    // After "Delete this Mod": the main window's list loses the mod when it is the chosen one.
    std::function<void(const QString &modNumber)> removeDeletedMod;
    // Plays a sound file through the main window's media player.
    std::function<void(const QString &file)> playSound;
    // The XVM configuration sets offered by "its XVM".
    std::function<QStringList()> xvmConfigSets;
    // The single categories (SC.txt) of the main window's library.
    std::function<QStringList()> singleCategories;
    // "Incompatible": the incompatibility editor for that mod number. loadIncompatibleList puts
    // a loaded template's list into that editor.
    std::function<void(const QString &modNumber)> openIncompatibleEditor;
    std::function<void(const QString &modNumber)> loadIncompatibleList;
    // "Edit Options": the option editor for the mod on the page.
    std::function<void(const options::EditedMod &mod)> openOptionEditor;
    // The "SERVER Settings" page's program and game version fields, which an upload writes to
    // the server (set by the console).
    std::function<std::pair<QString, QString>()> serverVersions;
};

// "Mods Manag.": publishing and deleting mods. The page only reads and shows its fields; the
// server work and the publishing rules are the ModPublisher's. The control names are the
// console's (Edit1 ... Label9).
class ModsManagementPage : public AdminPage
{
    Q_OBJECT
public:
    explicit ModsManagementPage(core::AppContext &context, QWidget *parent = nullptr);
    // Waits for a running server action, whose results no longer reach the page.
    ~ModsManagementPage() override;

    void setHooks(ModsManagementHooks hooks) { m_hooks = std::move(hooks); }
    ModPublisher &publisher() { return *m_publisher; }

    // "open Admin Settings": the multi-use list, the categories and the upload templates.
    void preparePublishing(const PublishingStart &start);
    const PublishingStart &publishingStart() const { return m_start; }
    // The admin label's click: the mod's upload template fills the page once it is loaded.
    void loadUploadTemplate(const QString &modNumber);
    QString templateMod() const { return m_templateMod; }

    // The page's fields as an upload reads them.
    PublishForm publishForm() const;
    // The chosen picture files (Image1 to Image3), empty where none.
    const std::array<QString, 3> &pictureFiles() const { return m_pictureFiles; }

    void consoleShown() override;
    void consoleClosed() override;

    QLineEdit *Edit1, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit9, *Edit12, *Edit56, *Edit62;
    QComboBox *ComboBox1, *ComboBox3, *ComboBox10;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox4, *CheckBox6, *CheckBox8, *CheckBox9;
    support::ChoiceGroup *RadioGroup1, *RadioGroup2, *RadioGroup7;
    QPushButton *Button2, *Button3, *Button5, *Button6, *Button13, *Button54, *Button55, *Button94;
    QToolButton *SpeedButton1;
    QPushButton *iconPreviewButton; // "ICON PREVIEW GEN.": the icon preview window (TForm1)
    std::array<library::PictureView *, 3> Image;
    QPlainTextEdit *Memo1;
    QLabel *Label9;

private:
    void buildControls();
    void connectControls();
    void connectPublisher();

    void categoryChosen();
    void nameEdited();
    void chooseFolder();
    void choosePicture(int index);
    void optionalChosen(int position);
    void xvmBoxClicked(QCheckBox *box, const QString &marker);
    void applyXvmWindowBox();
    void resetCommandToggled(bool on);
    void logCategoryChosen(int position);
    void upload();
    void deleteMod();
    void replaceSound();
    void fillFromTemplate(const LoadedTemplate &loaded);
    void resetAfterUpload();
    void uploadFinished(bool uploaded);
    void chainNextMod();
    void chainFinished();
    void stopChain();
    void whenIdle(std::function<void()> action);
    void setPicture(int index, const QString &file);
    void refreshButtons();

    ModsManagementHooks m_hooks;
    ModPublisher *m_publisher;
    PublishingStart m_start;
    QString m_templateMod;
    std::array<QString, 3> m_pictureFiles;
    bool m_deleteAllowed = false; // a mod was loaded and not yet deleted
    QString m_chainMod; // "REUPLOAD FULL CAT": the mod whose template is loading for the next upload
};

} // namespace admin
