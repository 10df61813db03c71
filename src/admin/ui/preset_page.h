#pragma once

#include "admin/ui/admin_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace admin {

class PresetLists;

// "Preset": the server's preset lists and a private notice memo. The server work is
// PresetLists'; the page shows, forwards and enables.
class PresetPage : public AdminPage
{
    Q_OBJECT
public:
    explicit PresetPage(core::AppContext &context, QWidget *parent = nullptr);
    ~PresetPage() override;

    PresetLists &lists() { return *m_lists; }
    void consoleShown() override;
    QString chosenPreset() const;

    QPushButton *Button65; // "Load List from Server"
    QListWidget *ListBox11; // the preset names
    QLineEdit *Edit64;
    QPushButton *removeButton; // "-"
    QPushButton *addButton; // "+"
    QPlainTextEdit *Memo16; // the chosen preset's mod numbers
    QPushButton *Button66; // "Save selected list to Server"
    QLineEdit *Edit67; // "Mod Nr for upload  single config (opt3)"
    QPushButton *choiceFileButton; // "..."
    QPlainTextEdit *Memo17; // "The Description of Preset"
    QPushButton *Button70; // "Save Info"
    QPushButton *Button71; // "Load ACTIVE MODS from this VN 2 Server"
    QPushButton *Button72; // "Load ALL MYCONFIG from this VN 2 Server"
    QComboBox *ComboBox9; // the XVM configuration sets
    QPushButton *Button73; // "Upload XVM Config"
    QPushButton *Button74; // "Delete XVM Config"
    QPushButton *Button75; // "Check if some mods missing on server"
    QListWidget *ListBox12; // the check's result
    QPlainTextEdit *Memo19; // "ADMIN TEXTBOX for Notice"

private:
    void showList(const QStringList &names);
    void presetChosen(bool chosen);
    QStringList modNumbers() const;
    QStringList shownNames() const;

    PresetLists *m_lists;
    bool m_loadingNotice = false;
};

} // namespace admin
