#pragma once

#include "core/language_keys.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>

namespace core {

struct AppContext;

inline const QString EnglishLanguage = QStringLiteral("English");

// Which of two mod-name pairs with the same English name counts: the mod list takes the first,
// the catalogue lookups the last.
enum class NameMatch { First, Last };

// The translation of a mod's English display name in a mod-name list (pairs of lines: English
// name, translated name): the line after a line equal to the name. Untranslated when none.
QString TranslateModName(const QStringList &modNames, const QString &englishName, NameMatch match = NameMatch::First);

// A language name from Langcat.txt names two files in DataDir/Language and on the server, so it
// must be a plain file name: no separators, no "..", no drive.
bool isLanguageName(const QString &name);

// The welcome window's flag chooser: its entries in order, and the entry a language shows
// (-1 for a language without a flag).
const QStringList &flagLanguages();
int flagIndexOf(const QString &language);

// The interface language: the language list of the settings window, the language and mod-name
// files of DataDir/Language, the translated categories and the mod-name list. Applying a language
// runs the language file against LanguageTargets, where every window registers its own texts.
// UI thread only; its server work uses the settings window's connection ("Setting Language
// Connection 1").
class Language : public QObject
{
    Q_OBJECT
public:
    explicit Language(AppContext &context);

    LanguageTargets &targets() { return m_targets; }

    // The language list (the names of Langcat.txt, sorted) and its selected entry (-1: none).
    const QStringList &languages() const { return m_languages; }
    int selectedIndex() const { return m_selected; }
    QString selectedLanguage() const { return m_languages.value(m_selected); }
    bool pending() const { return m_pending; }

    // The categories in the order of Categorys_Server.txt: "//MainCatN" translates entry N - 1.
    void setCategoryOrder(const QStringList &categories);
    // The translation of each of these English categories, empty where the language file gives
    // none; empty names before a language was applied.
    QStringList translatedCategories(const QStringList &englishCategories) const;
    bool categoriesTranslated() const { return m_categoriesTranslated; }

    const QStringList &modNames() const { return m_modNames; }
    // A language administrator loaded another mod-name list: it replaces the program's own.
    void replaceModNames(const QStringList &modNames);
    // The translation of a mod name in the selected language (English: the name itself).
    QString TranslateModName(const QString &englishName, NameMatch match = NameMatch::First) const;

    // The "Language" key at line i of Settings.txt: a saved language other than English is
    // marked pending and looked for among the first ten entries of the local Langcat.txt.
    void LoadLanguageChoice(const QStringList &settingsLines, int i);

    enum class Outcome {
        Applied,
        Unchanged, // no language selected, or its file could not be read
        ServerUnreachable, // the language step ends silently; what follows it is skipped
        ProgramEnding, // English was picked: saved, the program ends
    };
    // Applies the selected language (see the start-up step and the choices below).
    Outcome ApplyLanguage();

    // Downloads Langcat.txt and every listed language file and refills the list, selecting the
    // entry remembered when the settings were read. False when the server could not be reached.
    bool RefreshLanguageList();

    // The language thread's first start-up step: the pending language, or else the language
    // list. False when the steps after it must be skipped.
    bool StartupStep();
    // Race mode applies only a pending language.
    void ApplyPendingLanguage();

    // The player picked entry index of the settings window's language list, or a flag of the
    // welcome window's chooser. Both apply the language and save the settings.
    void ChooseLanguage(int index);
    void ChooseFlag(int flagIndex);

signals:
    void listChanged();
    // The language file shows this flag of the welcome window's chooser.
    void flagShown(int flagIndex);
    // The English category group is shown while a language is being applied.
    void englishCategoriesShown();
    // The mod-name list changed: the main window refills its mod list (not in race mode).
    void modListRebuildRequested();
    // Applied: the main window's update label shows this text, the translated category group
    // replaces the English one and the progress bar is reset.
    void languageApplied(const QString &updateLabelText);
    void categoryTranslationsChanged();
    // The player changed the language and it was applied: hidden categories and the donation
    // label follow.
    void languageChanged();

private:
    QString folder() const;
    void registerOwnTargets();
    void setLanguages(const QStringList &names);
    QStringList readLanguageNames(const QString &catalogueFile) const;
    bool openConnection();
    void closeConnection();
    void fetchLanguageList();
    bool fetch(const QString &name);
    Outcome applyFromServer(const QString &name);
    void choose(int index);
    void saveSettings();

    AppContext &m_context;
    LanguageTargets m_targets;
    QStringList m_languages;
    int m_selected = -1;
    int m_rememberedIndex = -1;
    bool m_pending = false;
    QStringList m_categoryOrder;
    QHash<QString, qsizetype> m_categoryPosition; // name -> position in m_categoryOrder
    QStringList m_translated; // by position in m_categoryOrder
    bool m_categoriesTranslated = false;
    QStringList m_modNames;
    std::optional<QString> m_firstCaption; // "//FirstCaptionofProgressbar"
};

} // namespace core
