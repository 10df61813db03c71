#pragma once

#include "xvm/xvm_files.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace core {
struct AppContext;
}

namespace library {
struct LibraryState;
class InstallView;
} // namespace library

namespace xvm {

class XvmTargetFiles;

// What the XVM settings logic asks of its window (TForm6). UI thread only. Groups are numbered
// 1 to 180, pages 1 to 9, columns 1 to 3.
class XvmSettingsView
{
public:
    virtual ~XvmSettingsView() = default;

    virtual void showWindow() = 0;
    virtual void closeWindow() = 0;
    // The panel covering the whole window that says no compatible XVM is installed.
    virtual void showMessagePanel(bool shown) = 0;
    // The progress panel over the pages, painted at once; hideProgress leaves its last text.
    virtual void showProgress(const QString &text) = 0;
    virtual void hideProgress(const QString &text) = 0;
    // A load of config begins: the set selector shows it; every group emptied, unmarked and
    // hidden.
    virtual void loadStarted(const QString &config) = 0;
    virtual void setColumnHeading(int page, int column, const QString &text) = 0;
    virtual void setPageTab(int page, const QString &caption, bool shown) = 0;
    // The group's caption and alternatives (its height follows their number); shown or hidden.
    virtual void fillGroup(int group, const QString &caption, const QStringList &alternatives, bool shown) = 0;
    // Shows the position (-1: none) without running the click action.
    virtual void setGroupPosition(int group, int position) = 0;
    // The caption turns bold: the group's action has run.
    virtual void markGroupApplied(int group) = 0;
    // The window grows so the lowest group of the page fits.
    virtual void fitPage(int page) = 0;
    // Upper and lower picture; an empty upper clears both, an empty lower hides the lower one.
    virtual void showPictures(const QString &upper, const QString &lower) = 0;
    virtual void setSaveEnabled(bool enabled) = 0;
    // The page control on page 1 (hidden since the load began), the picture panel, the hover
    // preview of page 1.
    virtual void loadFinished() = 0;
};

// The XVM settings window's logic: loads a configuration set's settings catalogue from the
// server, shows which alternative each setting has in the player's XVM files, and rewrites the
// setting's line when another alternative is chosen. Choices are remembered per set in
// DataDir/NewXVMconfig/<config>.gxc; a preset's Preset.xvm wins until the window is opened
// again by the player. UI thread only; transfers use the main connection.
//
// Target files and picture names come from the server: one that would lie outside the set
// folder or IMG/XVM counts as missing.
class XvmSettings : public QObject
{
    Q_OBJECT
public:
    XvmSettings(core::AppContext &context, library::LibraryState &state, library::InstallView &mainWindow,
        QObject *parent = nullptr);
    ~XvmSettings() override;

    void setView(XvmSettingsView *view) { m_view = view; }

    QStringList configNames() const;
    QString config() const { return m_config; }

    // Where a load takes the catalogue from: the server, or the copies the last load left in
    // DataDir (for tools that work on the catalogue without a connection).
    enum class CatalogueSource { Server, LocalCopies };

    // Loads the set's catalogue and evaluates the set's files. False when the load did not
    // complete (no set, no catalogue, a failed transfer); then "save and close" stays off.
    bool LoadXvmSettings(const QString &config, CatalogueSource source = CatalogueSource::Server);

    // The main window's "XVM" and the end of an install that asked for it: every installed set
    // in list order, the last one stays shown.
    void OpenXvmSettings();
    // The end of every install: a preset's XVM choices go into the first installed set's files,
    // the window stays hidden.
    void ApplyPresetXvmChoices();

    // The click action of group n on its current position: rewrites the setting's lines and
    // shows its pictures. Also run by the hover preview and when group 1 gets the focus.
    void ApplyXvmChoice(int group);
    // The player chose a position in group n.
    void choose(int group, int position);
    // "save and close".
    void SaveAndClose();
    // The window closed, however.
    void windowClosed();

    int position(int group) const { return m_positions.at(group - 1); }
    const std::optional<XvmOptionRecord> &record(int group) const;
    bool loadComplete() const { return m_complete; }

private:
    void applyChoice(int group); // ApplyXvmChoice for one group
    // The program sets a position; the click action runs when it changed.
    void setPosition(int group, int position);
    bool fetchCatalogue(const QString &config, CatalogueSource source, QString &problem);
    void evaluatePage(int page, const XvmChoices *stored);
    std::optional<XvmChoices> storedChoices(QString &problem) const;
    std::optional<QString> targetPath(const XvmOptionRecord &record) const;
    void showPictures(const XvmOptionRecord &record);
    QString picture(const QString &name);
    bool connectMain();
    QString dataPath(const QString &relative) const;
    void progress(const QString &step);

    core::AppContext &m_context;
    library::LibraryState &m_state;
    library::InstallView &m_main;
    XvmSettingsView *m_view = nullptr;
    std::unique_ptr<XvmTargetFiles> m_targets;

    QString m_config;
    XvmCategoryFile m_categories;
    std::array<std::optional<XvmSettingsFile>, PageCount> m_pages;
    std::array<int, GroupCount> m_positions;
    bool m_complete = false;
    bool m_messageShown = false;
    int m_pictureGroup = 0; // during a load: the last group whose pictures are due
    QSet<QString> m_refusedTargets; // target files refused since the window was loaded
    int m_applyingGroup = 0; // the group ApplyXvmChoice is applying, 0 when none
    int m_pendingGroup = 0; // reached while it was applying: applied next
};

} // namespace xvm
