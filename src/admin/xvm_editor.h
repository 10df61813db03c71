#pragma once

#include "admin/console_action.h"
#include "support/text_file.h"
#include "xvm/xvm_files.h"

#include <QStringList>

#include <array>
#include <optional>

namespace admin {

// The "User Input" choice as a record stores it.
inline const QString XvmInputKind = QStringLiteral("Radiogroup");

// A setting's picture on the page: what "apply changes" writes into its line.
struct XvmPictureSlot
{
    enum class State { Unchanged, Replaced, Removed };
    State state = State::Unchanged;
    QString name; // Unchanged: the picture name the record holds; Replaced: the chosen local file
};

// The record fields of the page as "apply changes" reads them; inputKind is XvmInputKind when
// "User Input" is chosen, empty otherwise. The pictures come from the slots.
using XvmOptionForm = xvm::XvmOptionRecord;

// The first failing check of "apply changes" ("Missing: Edit or Radiogroup ?" ... "Not
// Possible: Text to edit is SAME = Text to replace"), or an empty text.
QString CheckXvmOptionForm(const XvmOptionForm &form);
// The placeholders a caption of "FAKE" puts into the other fields.
void FillFakePlaceholders(XvmOptionForm &form);
// The name a picture gets on the server and in the record: the chosen file's name without
// its folder (either separator).
QString PictureFileName(const QString &localFile);

// The captions of the complete records of a page's lines (line 34 x i).
QStringList XvmOptionCaptions(const QStringList &lines);

// "XVM Options": one page of one configuration set in a working text, edited record by record
// and uploaded again, and the set's page-name file. The working text and the slots are the
// page's state; server work runs on the console's connection (ConsoleAction).
class XvmEditor : public ConsoleAction
{
    Q_OBJECT
public:
    explicit XvmEditor(core::AppContext &context, QObject *parent = nullptr);
    ~XvmEditor() override;

    // Choosing a set and a page. A new page must be loaded before it can be uploaded.
    void chooseSet(const QString &set);
    void choosePage(int page);
    QString set() const { return m_set; }
    int page() const { return m_page; }
    bool loadAllowed() const { return m_page > 0; }
    bool editAllowed() const { return m_editAllowed; }
    bool uploadAllowed() const { return m_uploadAllowed; }
    bool setChosen() const { return !m_set.isEmpty(); }

    // The server's page file name and the working copy of the chosen set and page.
    QString serverPageName() const;
    QString workingCopy() const;

    // "Load XVM Settings from Server"; loaded follows.
    void Load();
    const QStringList &workingText() const { return m_text; }
    QStringList optionCaptions() const { return XvmOptionCaptions(m_text); }

    // Choosing entry index of the option list: the record at index x 34 fills the form
    // (optionChosen), then the pictures are fetched (picturesShown).
    void ChooseOption(int index);
    int chosenOption() const { return m_chosen; }
    // "clean input (create a new Option)": no option chosen, both slots empty.
    void CleanInput();

    const std::array<XvmPictureSlot, 2> &pictureSlots() const { return m_slots; }
    void replacePicture(int slot, const QString &localFile);
    void removePicture(int slot);

    // "apply changes": checks, the record into the working text, the replaced pictures to the
    // server (picture 2 first). False when a check refused (its message shown) or busy.
    bool ApplyChanges(const XvmOptionForm &form);
    // "UPLOAD XVM Settings to SERVER".
    void Upload();

    // The option list's menu, each only with a chosen option: the first three change the record,
    // upload the page and load it again; DeleteAll asks, deletes the old xvmsettings.txt and
    // loads the page.
    void DeleteOption();
    void ReplaceWithFake();
    bool SetToEnd(const XvmOptionForm &form);
    void DeleteAll();

    // "edit Page Name" (pageNamesLoaded), the page-name editor's "Save" (pageNamesSaved) and
    // "Delete Config on server".
    void LoadPageNames();
    void SavePageNames(QStringList lines);
    void DeleteConfig();

signals:
    void stateChanged();
    void loaded(const QStringList &captions);
    void optionChosen(const XvmOptionForm &form);
    // The preview of slot (0, 1): the local copy, empty when the server has no such picture.
    void pictureShown(int slot, const QString &file);
    void pageNamesLoaded(const QStringList &lines);
    void pageNamesSaved();

private:
    // Lines 0 to 29 of the form's record; the replaced pictures' files join uploads.
    QStringList recordFields(const XvmOptionForm &form, QStringList &uploads) const;
    // The same after the form's checks and the pictures' names; nullopt once the refusal is shown.
    std::optional<QStringList> checkedRecordFields(const XvmOptionForm &form, QStringList &uploads) const;
    void uploadPictures(net::FtpConnection &ftp, const QStringList &files);
    // The chosen page's files, taken on the UI thread for a worker.
    struct PageFiles
    {
        QString server, copy;
        support::TextEncoding encoding = support::TextEncoding::Ansi;
    };
    PageFiles pageFiles() const;
    // Worker side: the working text to the server as the page file.
    void uploadPage(net::FtpConnection &ftp, const PageFiles &files, const QStringList &text);
    struct LoadedPage
    {
        QString name;
        bool found = false;
        support::TextFile file;
    };
    LoadedPage loadPage(net::FtpConnection &ftp, const PageFiles &files);
    void showLoaded(const LoadedPage &page);
    // Runs a change of the working text that ends with upload and load.
    void changeAndReload(const QString &name, const QStringList &text, const QStringList &pictures);
    QString categoryName() const;
    bool refuseWithoutSet();

    QString m_set;
    int m_page = 0;
    bool m_editAllowed = false;
    bool m_uploadAllowed = false;
    QStringList m_text;
    support::TextEncoding m_encoding = support::TextEncoding::Ansi;
    int m_chosen = -1;
    std::array<XvmPictureSlot, 2> m_slots;
};

} // namespace admin
