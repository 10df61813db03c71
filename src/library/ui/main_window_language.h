#pragma once

// The main window's part in the interface language: the language file keys it shows and what it
// does when a language is applied. The main window calls adoptMainWindowLanguage once, when it is
// built, with its own controls; nothing else lists them.

#include <QStringList>
#include <array>
#include <functional>

class QObject;

namespace core {
class Language;
}

namespace library {

// Each member shows one text on the main window; one left empty has no control (yet).
struct MainWindowTexts
{
    using Show = std::function<void(const QString &text)>;
    Show translatedCategoriesCaption; // "//MainCat": caption of the translated category group
    Show installButton; // "//InstallButton": the button and its base caption (the count follows)
    Show startGame; // "//StartButton": "Start Game"
    Show downloadSizePrefix; // "//DownloadContent": the download size label's text before the size
    Show modOptions; // "//Comments": "Mod Options"
    Show syncAllPaths; // "//MultiPathButton": "Sync all Path's"
    Show updateLabel; // "//ZeroCaptionofProgressbar": the header's update label
    Show gameRunningBugReport; // "//BugReport": "Bug Report" of the game-running panel
    // The button list, top to bottom: "Install a Preset", "Skin Manager", "XVM", "Cleaning",
    // "Settings", "BugReport", "Donate", "Discord" (no key), "TEST REPLAY".
    std::array<Show, 9> buttonList;
    // "//DownloadAllPreviewPicturesNOW": the labels "Download ALL", "preview", "pictures now".
    std::array<Show, 3> downloadAllPreviews;
};

// What each text of MainWindowTexts reads now, member for member (a language file built from
// the running program); one left empty cannot be read.
struct MainWindowReads
{
    using Read = std::function<QString()>;
    Read installButton, startGame, modOptions, syncAllPaths, gameRunningBugReport;
    std::array<Read, 9> buttonList;
    std::array<Read, 3> downloadAllPreviews;
};

struct MainWindowLanguage
{
    MainWindowTexts texts;
    MainWindowReads reads;
    // The entries of the English category group, in their order.
    std::function<QStringList()> englishCategories;
    // The entries of the translated category group, in the same order (empty where the
    // language file gives none).
    std::function<void(const QStringList &names)> setTranslatedCategories;
    // Shows the translated category group instead of the English one, or the English one again.
    std::function<void(bool translated)> showTranslatedCategories;
    std::function<void(const QString &text)> setUpdateLabel;
    std::function<void()> resetProgress; // the header's update progress bar
    // FillModList again (the first category when none is selected); it passes
    // Language::modNames() as the translations of library::FillModList.
    std::function<void()> refillModList;
};

// Registers the main window's keys and connects it to the language; window owns both, so they
// end with it.
void adoptMainWindowLanguage(core::Language &language, QObject *window, const MainWindowLanguage &view);

} // namespace library
