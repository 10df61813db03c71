#pragma once

#include "skins/skin_manager.h"

#include <QWidget>
#include <array>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace core {
struct AppContext;
}

namespace skins {

// The skin manager window (TForm16): countries, types and tanks on the left, the skins or
// collections of the choice with a collection's entries, the install status, the author and up
// to three preview pictures in a scroll box. The decisions live in SkinManager; the window shows
// them and reports the player's choices.
class SkinManagerWindow : public QWidget, public SkinManagerView
{
    Q_OBJECT
public:
    static constexpr int PictureWidth = 490;
    static constexpr int PictureHeight = 320;
    static constexpr int WheelStep = 8; // scroll units per wheel notch

    explicit SkinManagerWindow(core::AppContext &context, QWidget *parent = nullptr);

    void setLogic(SkinManager *logic) { m_logic = logic; }
    // The upload window and the admin console answer the requests once they are wired; until
    // then their controls stay off.
    void setUploadAvailable(bool available);
    void setAdminPageAvailable(bool available);

    void showWindow() override;
    void closeWindow() override;
    void showAdminButton(bool shown) override;
    void setCountries(const QStringList &countries) override;
    void setCollectionMode(bool on) override;
    void setTypes(const QStringList &types) override;
    void setTanks(const QStringList &tanks) override;
    void setSkins(const QStringList &skins, const QString &selected) override;
    void setEntries(const QStringList &entries) override;
    void showEntries(bool shown) override;
    void showButtons(bool install, bool remove) override;
    void setStatus(InstallStatus status) override;
    void setAuthor(const QString &text) override;
    bool showPicture(int n, const QString &file, bool hideWhenAbsent) override;
    void scrollToTop() override;
    void setBusy(bool busy) override;
    void setBusyCaption(const QString &caption) override;

    QListWidget *countryList; // Listbox1
    QListWidget *typeList; // Listbox2
    QListWidget *tankList; // Listbox3
    QListWidget *skinList; // ListBox4
    QListWidget *entryList; // ListBox5
    QPlainTextEdit *note; // Memo1
    QLabel *statusLabel; // Label2
    QLabel *authorLabel; // LinkLabel1
    QLabel *uploadLabel; // Label1
    QPushButton *installButton, *removeButton, *manageButton, *adminButton; // Button1 to Button4
    QLabel *busyPanel; // Panel5
    QScrollArea *pictureBox;
    std::array<QLabel *, 3> pictures; // Image1 to Image3

signals:
    void uploadRequested(); // Tuserupload
    void adminPageRequested(); // the admin console on its "Skins" page
    void manageRequested(); // "My Collection"

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillIconList(QListWidget *list, const QStringList &names, const QStringList &iconNames);
    void fitScrollRange();

    core::AppContext &m_context;
    SkinManager *m_logic = nullptr;
    bool m_closing = false; // the logic closes the window itself
    QPoint m_dragStart;
};
using TForm16 = SkinManagerWindow;

} // namespace skins
