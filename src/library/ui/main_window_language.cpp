/*
 * Ties the main window's controls to the language object in two steps. First it registers the show
 * callbacks, with their readers where given, under language file keys; then it connects the
 * language's signals to the callbacks that refill or switch the category groups, the update label,
 * the progress bar and the mod list. Callbacks left empty are skipped throughout.
 */
#include "library/ui/main_window_language.h"

#include "core/language.h"

namespace library {

void adoptMainWindowLanguage(core::Language &language, QObject *window, const MainWindowLanguage &view)
{
    core::LanguageTargets &targets = language.targets();
    // A text without a show callback is not registered at all, so its reader is dropped too.
    const auto bind = [&targets, window](const char *key, const MainWindowTexts::Show &show,
                          const MainWindowReads::Read &read = {}, int valueIndex = 0) {
        if (show)
            targets.add(QString::fromLatin1(key), valueIndex, show, window, read);
    };
    const MainWindowTexts &t = view.texts;
    const MainWindowReads &r = view.reads;
    bind("//MainCat", t.translatedCategoriesCaption);
    bind("//InstallButton", t.installButton, r.installButton);
    bind("//StartButton", t.startGame, r.startGame);
    bind("//DownloadContent", t.downloadSizePrefix);
    bind("//Comments", t.modOptions, r.modOptions);
    bind("//MultiPathButton", t.syncAllPaths, r.syncAllPaths);
    bind("//ZeroCaptionofProgressbar", t.updateLabel);
    bind("//BugReport", t.gameRunningBugReport, r.gameRunningBugReport);
    // Numbers are positions in buttonList: 6 has two keys, 7 has none, and "//BugReport" also
    // feeds the game-running panel above.
    const std::pair<const char *, int> buttonKeys[] = {{"//LoadPreset", 0}, {"//MainEnterSkinBrowser", 1},
        {"//XVMbutton", 2}, {"//CleaningButton", 3}, {"//Settings", 4}, {"//BugReport", 5}, {"//Donate", 6},
        {"//DonationTab", 6}, {"//mainformButtonReplay", 8}};
    for (const auto &[key, item] : buttonKeys)
        bind(key, t.buttonList[size_t(item)], r.buttonList[size_t(item)]);
    // The three labels share one key; k, 0 to 2, tells their values apart.
    for (int k = 0; k < 3; ++k)
        bind("//DownloadAllPreviewPicturesNOW", t.downloadAllPreviews[size_t(k)], r.downloadAllPreviews[size_t(k)], k);

    // view is copied because the connected lambdas outlive this call; language can stay a
    // reference, since only its own signals run them.
    const auto showTranslations = [&language, view] {
        if (view.setTranslatedCategories && view.englishCategories)
            view.setTranslatedCategories(language.translatedCategories(view.englishCategories()));
    };
    QObject::connect(&language, &core::Language::categoryTranslationsChanged, window, showTranslations);
    QObject::connect(&language, &core::Language::englishCategoriesShown, window, [view] {
        if (view.showTranslatedCategories)
            view.showTranslatedCategories(false);
    });
    QObject::connect(
        &language, &core::Language::languageApplied, window, [view, showTranslations](const QString &text) {
            if (view.setUpdateLabel)
                view.setUpdateLabel(text);
            // The translated names are filled in before their group is shown.
            showTranslations();
            if (view.showTranslatedCategories)
                view.showTranslatedCategories(true);
            if (view.resetProgress)
                view.resetProgress();
        });
    QObject::connect(&language, &core::Language::modListRebuildRequested, window, [view] {
        if (view.refillModList)
            view.refillModList();
    });
}

} // namespace library
