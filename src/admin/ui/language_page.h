#pragma once

#include "admin/language_admin.h"
#include "admin/ui/admin_page.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;

namespace admin {

// What the language page needs from the rest of the program, filled where the console is
// wired. A missing hook gives nothing.
struct LanguageHooks
{
    // The main window's category group in use, its caption and its update label.
    std::function<LanguageTemplateTexts()> templateTexts;
    // The lines of the local catalogue and the single categories.
    std::function<QStringList()> localCatalogue;
    std::function<QStringList()> singleCategories;
    // Opens the XVM settings window and closes it again (the end of the template).
    std::function<void()> openAndCloseXvmSettings;
};

// "Language": the page lays out the lists and editors and forwards to the LanguageAdmin. The
// control names are the console's.
class LanguagePage : public AdminPage
{
    Q_OBJECT
public:
    explicit LanguagePage(core::AppContext &context, QWidget *parent = nullptr);
    ~LanguagePage() override;

    void setHooks(LanguageHooks hooks) { m_hooks = std::move(hooks); }
    LanguageAdmin &admin() { return *m_admin; }

    // "Create a new Language (Loading used Language)".
    void createTemplate();

    QLabel *Label44, *Label125;
    QListWidget *ListBox3, *ListBox16;
    QPushButton *Button26, *Button27, *Button28, *Button77;
    QLineEdit *Edit57;
    QSpinBox *SpinEdit3;
    QPlainTextEdit *Memo11, *Memo18;
    QSplitter *Splitter1;

private:
    void buildControls();
    void connectControls();
    void refreshButtons();
    void showLanguages();
    void setFontSize(int size);

    LanguageAdmin *m_admin;
    LanguageHooks m_hooks;
};

// An editor's lines (the last line ending makes no line of its own) and back.
QStringList EditorLines(const QPlainTextEdit *editor);
void SetEditorLines(QPlainTextEdit *editor, const QStringList &lines);

} // namespace admin
