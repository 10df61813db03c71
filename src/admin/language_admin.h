#pragma once

#include "admin/console_action.h"
#include "support/text_file.h"

#include <QStringList>

namespace core {
class LanguageTargets;
class UiTexts;
} // namespace core

namespace admin {

// What the template takes from the main window besides the registered texts.
struct LanguageTemplateTexts
{
    QStringList categories; // the category group in use: English, or translated when a language is chosen
    QString categoryCaption; // that group's caption
    QString updateLabel; // the main window's update label as it reads now
};

// "Create a new Language (Loading used Language)": a language file of the texts the program
// shows now, read through the targets' readers (a key whose targets cannot be read gets empty
// value lines).
QStringList LanguageTemplate(
    const core::LanguageTargets &targets, const core::UiTexts &texts, const LanguageTemplateTexts &in);

// The mod-name editor after "Load all missed mod NAME inside to texteditor (no single cat)":
// every catalogue line's display name that is no line of the editor yet and whose category is
// no single category, each followed by an empty line (the place of its translation).
QStringList AppendMissedModNames(
    const QStringList &modNameLines, const QStringList &catalogueLines, const QStringList &singleCategories);

// The "Language" page's server work: the server's language list (Langcat.txt), language files
// (name.lang) and mod-name files (nameMODLS.lang), and the user languages (UserLanguages/
// name.user). Language names become file names, so only plain file names are taken. Server work
// runs on the console's connection (ConsoleAction) and leaves it in ServerRoot.
class LanguageAdmin : public ConsoleAction
{
    Q_OBJECT
public:
    explicit LanguageAdmin(core::AppContext &context, QObject *parent = nullptr);
    ~LanguageAdmin() override;

    const QStringList &languages() const { return m_languages; }
    int selected() const { return m_selected; }
    QString selectedLanguage() const { return m_languages.value(m_selected); }
    // "Upload/Update" and "Delete" wait for the first refresh.
    bool refreshed() const { return m_refreshed; }
    const QStringList &userLanguages() const { return m_userLanguages; }

    // "Language on Server (Click here for refresh)".
    void RefreshLanguages();
    // A click on entry index; asks whether to load it from the server (languageLoaded then).
    void ChooseLanguage(int index);
    // Typing in the name field: a typed name is a new language.
    void deselect();
    // "Upload/Update": the GUI text as name.lang, the mod names (when any) as nameMODLS.lang,
    // the name into Langcat.txt. False when refused (its message shown) or busy.
    bool Upload(const QString &name, const QStringList &guiText, const QStringList &modNames);
    // "Delete": the selected language leaves Langcat.txt and its .lang file the server; its
    // mod-name file stays.
    void Delete();

    // "USER LANGUAGES (Click here for refresh)" and a click on one of them (opened with the
    // shell once it is here).
    void RefreshUserLanguages();
    void OpenUserLanguage(int index);

    QString languageFolder() const;

signals:
    void stateChanged();
    void languagesChanged();
    void userLanguagesChanged();
    // The name field takes the chosen name, or is emptied after a deletion.
    void nameChosen(const QString &name);
    // A language came from the server: the GUI text editor's lines and the mod-name editor's
    // (empty when the server has no mod-name file).
    void languageLoaded(const QStringList &guiText, const QStringList &modNames);

private:
    void setLanguages(const QStringList &names, const QString &select);
    // Langcat.txt's names; lines that are no language name are left out and told.
    QStringList languageNames(const QStringList &lines);
    QStringList changeCatalogue(net::FtpConnection &ftp, const QString &name, bool add);

    QStringList m_languages;
    int m_selected = -1;
    bool m_refreshed = false;
    QStringList m_userLanguages;
};

} // namespace admin
