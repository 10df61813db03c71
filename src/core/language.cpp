/*
 * Keeps the list of languages the server offers and applies the selected one to the program's
 * texts. Setters are registered in m_targets by key; applying a language fetches its files over
 * the Language connection, hands the lines to m_targets and then signals the result. A saved
 * choice is only marked pending when the settings are read, and StartupStep or
 * ApplyPendingLanguage applies it later, while a choice made by the user is applied at once. The
 * category order must be set before a language is applied, because the category setters write into
 * slots sized by it.
 */
#include "core/language.h"

#include "core/app_context.h"
#include "core/server_link.h"
#include "support/error.h"
#include "support/prompter.h"
#include "support/safe_path.h"
#include "support/text_file.h"
#include "support/win_path.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace core {

namespace {

const QString CatalogueName = QStringLiteral("Langcat.txt");
const QString LanguageSuffix = QStringLiteral(".lang");
const QString ModNamesSuffix = QStringLiteral("MODLS.lang");
const int SavedLanguageSearchDepth = 10; // a saved language is looked for among the first ten

// The keys whose values replace message texts.
struct UiTextKey
{
    const char *key;
    // Picks one of several values under the same key: //ClosingVarnok supplies the question and
    // its three button texts as 0 to 3.
    int valueIndex;
    UiTexts::Index index;
};
const UiTextKey uiTextKeys[] = {
    {"//NoServerReplayfound", 0, UiTexts::NoServerReplayFound},
    {"//DownloadContent", 0, UiTexts::DownloadContent},
    {"//UpdateMessageFinish", 0, UiTexts::UpdateMessageFinish},
    {"//InstallMessageFinish", 0, UiTexts::InstallMessageFinish},
    {"//WrongWoTPath", 0, UiTexts::WrongWotPath},
    {"//restartvarnok", 0, UiTexts::RestartVarnok},
    {"//ClosingVarnok", 0, UiTexts::ClosingQuestion},
    {"//ClosingVarnok", 1, UiTexts::ClosingYes},
    {"//ClosingVarnok", 2, UiTexts::ClosingNo},
    {"//ClosingVarnok", 3, UiTexts::ClosingCancel},
    {"//RestartVNtoSeeEffect", 0, UiTexts::NoServerReplayFound},
    {"//AutoSelectWoTPathInfoMessage", 0, UiTexts::AutoSelectWotPathInfo},
    {"//UninstallQuestion", 0, UiTexts::UninstallQuestion},
    {"//UninstallFinish", 0, UiTexts::UninstallFinish},
    {"//RestoreUserConfigInfo", 0, UiTexts::RestoreUserConfigInfo},
    {"//SelectaOption", 0, UiTexts::SelectAnOption},
    {"//NotFound", 0, UiTexts::NotFound},
    {"//DeleteQuestion", 0, UiTexts::DeleteQuestion},
    {"//NothingSelected", 0, UiTexts::NothingSelected},
    {"//cleaningend", 0, UiTexts::CleaningEnd},
    {"//notxvmcompatible", 0, UiTexts::NotXvmCompatible},
    {"//NotCompatibleMod", 0, UiTexts::NotCompatibleMod},
    {"//Donationinlast3month", 0, UiTexts::DonationInLast3Month},
    {"//xvmnotfoundmessage", 0, UiTexts::XvmNotFound},
};

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

QString TranslateModName(const QStringList &modNames, const QString &englishName, NameMatch match)
{
    QString translated = englishName;
    // A translation is the line after its English name, so the last line is not tried as a name.
    // For the lines A, X, A, Y the name A gives X with NameMatch::First and Y otherwise, as later
    // matches then overwrite earlier ones. Without a match the English name is returned.
    for (qsizetype i = 0; i + 1 < modNames.size(); ++i) {
        if (modNames.at(i) != englishName)
            continue;
        translated = modNames.at(i + 1);
        if (match == NameMatch::First)
            break;
    }
    return translated;
}

bool isLanguageName(const QString &name)
{
    // The name becomes part of file names in the language folder and on the server, so it must
    // come through safeParts as a single, unchanged part.
    const auto parts = support::safeParts(name);
    return parts && parts->size() == 1 && parts->first() == name;
}

const QStringList &flagLanguages()
{
    // The position is the flag's index used by flagShown and ChooseFlag, so reordering the names
    // changes which flag stands for which language.
    static const QStringList names = {EnglishLanguage, "German", "Dutch", "Russian"};
    return names;
}

int flagIndexOf(const QString &language)
{
    return flagLanguages().indexOf(language);
}

Language::Language(AppContext &context)
    : m_context(context)
{
    registerOwnTargets();
}

void Language::registerOwnTargets()
{
    for (const UiTextKey &row : uiTextKeys) {
        const UiTexts::Index index = row.index;
        m_targets.add(
            QString::fromLatin1(row.key), row.valueIndex,
            [this, index](const QString &value) { m_context.uiTexts.set(index, value); }, nullptr,
            [this, index] { return m_context.uiTexts[index]; });
    }
    // All thirty keys are registered before the number of categories is known, so the setter
    // checks it when it runs. //MainCat1 fills slot 0; with 12 categories //MainCat13 throws
    // instead of writing past the end.
    for (int n = 1; n <= 30; ++n) {
        m_targets.add(QStringLiteral("//MainCat%1").arg(n), 0, [this, n](const QString &value) {
            if (n > m_translated.size())
                throw support::Error(QStringLiteral("No category %1").arg(n));
            m_translated[n - 1] = value;
        });
    }
    m_targets.add(
        QStringLiteral("//FirstCaptionofProgressbar"), 0, [this](const QString &value) { m_firstCaption = value; });
}

QString Language::folder() const
{
    return m_context.DataDir + QStringLiteral("Language/");
}

void Language::setCategoryOrder(const QStringList &categories)
{
    m_categoryOrder = categories;
    m_categoryPosition.clear();
    for (qsizetype i = categories.size() - 1; i >= 0; --i)
        m_categoryPosition.insert(categories.at(i), i); // the first of equal names wins
    // A new order discards the earlier translations; the slots stay empty until a language is
    // applied.
    m_translated = QStringList(categories.size(), QString());
}

QStringList Language::translatedCategories(const QStringList &englishCategories) const
{
    QStringList names;
    // An unknown category gets position -1, for which value() returns an empty string. The result
    // therefore has one entry for each category passed in, empty where there is no translation.
    for (const QString &category : englishCategories)
        names.append(m_translated.value(m_categoryPosition.value(category, -1)));
    return names;
}

void Language::replaceModNames(const QStringList &modNames)
{
    m_modNames = modNames;
    emit modListRebuildRequested();
}

QString Language::TranslateModName(const QString &englishName, NameMatch match) const
{
    // m_modNames can still hold the names of a language used before, so it must not be consulted
    // for English.
    if (selectedLanguage() == EnglishLanguage)
        return englishName;
    return core::TranslateModName(m_modNames, englishName, match);
}

// A refused name is logged and skipped while the others stay usable. An unreadable file throws,
// and the callers catch that.
QStringList Language::readLanguageNames(const QString &catalogueFile) const
{
    QStringList names;
    for (const QString &name : support::TextFile::read(catalogueFile).lines) {
        if (name.isEmpty())
            continue;
        if (!isLanguageName(name)) {
            m_context.log.LogLine(QStringLiteral("ERROR: Langcat.txt: refused language name ") + name);
            continue;
        }
        names.append(name);
    }
    return names;
}

void Language::setLanguages(const QStringList &names)
{
    m_languages = names;
    std::sort(m_languages.begin(), m_languages.end(), lessIgnoringCase);
    // Sorting a new list makes the old index meaningless, so whoever calls this has to select
    // again.
    m_selected = -1;
}

void Language::LoadLanguageChoice(const QStringList &settingsLines, int i)
{
    if (settingsLines.at(i) == QLatin1String("Language")) {
        // When the key is the last line, value() gives an empty text, which counts as no saved
        // language.
        const QString saved = settingsLines.value(i + 1);
        if (!saved.isEmpty() && saved != EnglishLanguage) {
            // Set before the list is read, so the choice stays pending even if the list is missing
            // or lacks the name.
            m_pending = true;
            try {
                setLanguages(readLanguageNames(folder() + CatalogueName));
                // The names are sorted by now, so the search covers the first ten in alphabetical
                // order, not in file order.
                const int depth = std::min<int>(SavedLanguageSearchDepth, m_languages.size());
                for (int k = 0; k < depth; ++k) {
                    if (m_languages.at(k) == saved) {
                        m_selected = k;
                        break;
                    }
                }
            } catch (const support::Error &) {
                // Without a local language list the saved language cannot be applied.
            }
            emit listChanged();
        } else {
            m_pending = false;
        }
    }
    // Kept apart from m_selected because loading a new list clears that; RefreshLanguageList puts
    // it back from here.
    m_rememberedIndex = m_selected;
}

bool Language::openConnection()
{
    try {
        OpenAtServerRoot(m_context, net::ConnectionId::Language);
        return true;
    } catch (const support::Error &) {
        closeConnection();
        return false;
    }
}

void Language::closeConnection()
{
    m_context.connections.connection(net::ConnectionId::Language).disconnect();
}

bool Language::fetch(const QString &name)
{
    try {
        m_context.connections.connection(net::ConnectionId::Language).get(name, folder() + name, net::Download::text());
        return true;
    } catch (const support::Error &) {
        m_context.log.LogLine(QStringLiteral("ERROR: Download ") + name);
        return false;
    }
}

// Needs an open Language connection. If the list cannot be fetched or read, m_languages and the
// selection stay as they were.
void Language::fetchLanguageList()
{
    QDir().mkpath(folder());
    net::FtpConnection &ftp = m_context.connections.connection(net::ConnectionId::Language);
    QStringList names;
    try {
        // Which languages exist is the server's choice; without a list there are none to offer.
        const qint64 size = ftp.sizeForDownload(CatalogueName);
        if (size <= 0)
            return;
        ftp.get(CatalogueName, folder() + CatalogueName, net::Download::text(size));
        names = readLanguageNames(folder() + CatalogueName);
    } catch (const support::Error &) {
        m_context.log.LogLine(QStringLiteral("ERROR: Download ") + CatalogueName);
        return;
    }
    // A listed language without a file (English usually has none) is no error here; applying it
    // reports the missing file.
    for (const QString &name : std::as_const(names)) {
        // Each language has its own try, so a failure is logged and the loop goes on with the next
        // name.
        try {
            if (ftp.sizeForDownload(name + LanguageSuffix) > 0)
                fetch(name + LanguageSuffix);
        } catch (const support::Error &) {
            m_context.log.LogLine(QStringLiteral("ERROR: Download ") + name + LanguageSuffix);
        }
    }
    setLanguages(names);
}

bool Language::RefreshLanguageList()
{
    if (!openConnection())
        return false;
    fetchLanguageList();
    // The remembered index is used only while it fits the new list: index 3 with three languages
    // becomes -1, meaning none.
    m_selected = m_rememberedIndex < m_languages.size() ? m_rememberedIndex : -1;
    emit listChanged();
    closeConnection();
    return true;
}

Language::Outcome Language::ApplyLanguage()
{
    if (m_selected < 0)
        return Outcome::Unchanged;
    const QString name = selectedLanguage();

    if (name == EnglishLanguage) {
        // The design texts come back only with a new start.
        try {
            // Saved before the program ends, so that the next start finds English chosen. If
            // saving fails, the program keeps running.
            m_context.settings.SaveSettings();
        } catch (const support::Error &error) {
            m_context.prompter.message(error.text(), support::Prompter::Kind::Error);
            return Outcome::Unchanged;
        }
        m_context.prompter.message(QStringLiteral("Restart Varnok"));
        emit m_context.requests.endProgram();
        return Outcome::ProgramEnding;
    }

    // Emptied first, so a category the new file does not name cannot keep the previous language's
    // text. An unreachable server leaves the slots empty too.
    m_translated = QStringList(m_categoryOrder.size(), QString());
    if (!openConnection())
        return Outcome::ServerUnreachable;
    const Outcome outcome = applyFromServer(name);
    closeConnection();
    return outcome;
}

// Runs on the connection that ApplyLanguage opens and closes. The mod names are optional and their
// failures are only logged; a language file that cannot be read ends the attempt with Unchanged.
Language::Outcome Language::applyFromServer(const QString &name)
{
    net::FtpConnection &ftp = m_context.connections.connection(net::ConnectionId::Language);
    QDir().mkpath(folder());

    const QString modNamesFile = name + ModNamesSuffix;
    try {
        if (ftp.sizeForDownload(modNamesFile) > 0)
            fetch(modNamesFile);
    } catch (const support::Error &) {
        m_context.log.LogLine(QStringLiteral("ERROR: Download ") + modNamesFile);
    }
    // Cleared before reading, so that a language without a mod names file does not show another
    // language's names.
    m_modNames.clear();
    // Looks at the disk whatever the download did, so a copy fetched earlier still serves.
    if (QFileInfo::exists(folder() + modNamesFile)) {
        try {
            m_modNames = support::TextFile::read(folder() + modNamesFile).lines;
        } catch (const support::Error &error) {
            m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        }
    }
    // While res_mods/version.txt exists in the game folder, the new mod names are loaded but no
    // rebuild of the list is requested.
    const bool raceMode
        = QFileInfo::exists(support::resolveCaseInsensitive(m_context.GameDir, QStringLiteral("res_mods/version.txt")));
    if (!raceMode)
        emit modListRebuildRequested();

    // A failed download leaves the copy of an earlier start, which still serves.
    const QString languageFile = name + LanguageSuffix;
    fetch(languageFile);
    QStringList lines;
    try {
        lines = support::TextFile::read(folder() + languageFile).lines;
    } catch (const support::Error &error) {
        m_context.log.LogLine(QStringLiteral("ERROR: ") + error.text());
        return Outcome::Unchanged;
    }

    const int flag = flagIndexOf(name);
    // German (1), Dutch (2) and Russian (3) can show a flag; English (0) and languages without one
    // (-1) do not, nor does a file of blank lines only.
    if (flag > 0 && std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) { return !line.isEmpty(); }))
        emit flagShown(flag);
    // Without the reset, a file lacking this key would reuse the previous language's caption. The
    // fallback below is read after apply, so it may already be translated.
    m_firstCaption.reset();
    // A failed group is logged by name, and the outcome is still Applied.
    for (KeyGroup failed : m_targets.apply(lines))
        m_context.log.LogLine(QStringLiteral("ADMIN ERROR: Load Language exception ") + keyGroupName(failed));

    m_categoriesTranslated = true;
    emit languageApplied(m_firstCaption.value_or(m_context.uiTexts[UiTexts::UpdateMessageFinish]));
    emit categoryTranslationsChanged();
    m_context.log.LogLine(QStringLiteral("ADMIN INFO: Language: ") + name);
    return Outcome::Applied;
}

bool Language::StartupStep()
{
    if (m_pending) {
        const Outcome outcome = ApplyLanguage();
        m_pending = false;
        // Unchanged counts as success here, so an unreadable language file does not make the step
        // fail.
        return outcome != Outcome::ServerUnreachable && outcome != Outcome::ProgramEnding;
    }
    m_context.log.LogLine(QStringLiteral("ADMIN INFO: Language -1"));
    return RefreshLanguageList();
}

void Language::ApplyPendingLanguage()
{
    if (!m_pending)
        return;
    ApplyLanguage();
    // Cleared whatever the outcome, so a failed attempt is not repeated by a second call.
    m_pending = false;
}

void Language::choose(int index)
{
    // An index outside the list selects nothing: the language in the settings stays, and
    // ApplyLanguage returns Unchanged.
    m_selected = index >= 0 && index < m_languages.size() ? index : -1;
    if (m_selected >= 0)
        m_context.settings.values().language = selectedLanguage();
    emit listChanged();
    m_pending = true;
    // Signalled before the new language is applied, so a failed attempt does not leave the
    // previous language's categories showing.
    emit englishCategoriesShown();
    const Outcome outcome = ApplyLanguage();
    m_pending = false;
    if (outcome == Outcome::ProgramEnding)
        return;
    if (outcome != Outcome::ServerUnreachable)
        emit languageChanged();
    // ApplyLanguage returns early when nothing is selected and then leaves the caller's connection
    // open; this closes it.
    closeConnection();
    // Also reached when the server could not be reached, so the choice is kept for the next start.
    saveSettings();
}

void Language::ChooseLanguage(int index)
{
    // Without a connection the choice is dropped before the selection or the settings are touched.
    if (!openConnection())
        return;
    choose(index);
}

void Language::ChooseFlag(int flagIndex)
{
    QDir().mkpath(folder());
    if (!openConnection())
        return;
    fetchLanguageList();
    // Translates a flag index into a position in the sorted list: with Dutch, German and Russian
    // listed, flag 2 (Dutch) becomes 0. A flag or language that is not found gives -1, which
    // choose treats as no selection.
    choose(m_languages.indexOf(flagLanguages().value(flagIndex)));
}

void Language::saveSettings()
{
    try {
        m_context.settings.SaveSettings();
    } catch (const support::Error &error) {
        m_context.prompter.message(error.text(), support::Prompter::Kind::Error);
    }
}

} // namespace core
