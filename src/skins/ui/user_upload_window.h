#pragma once

#include "skins/user_skin_upload.h"

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
struct AppContext;
}

namespace skins {

// "Upload your Skin" (Tuserupload): a player's proposal of a skin for the server's skin tree.
// The server work lives in UserSkinUpload; the window reads the fields, shows the pictures and
// the "uploading...." state.
class UserUploadWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UserUploadWindow(core::AppContext &context, QWidget *parent = nullptr);

    UserSkinUpload &logic() { return m_logic; }

    // The countries the skin manager offers, "Collection" left out.
    void setCountries(const QStringList &countries);
    // Runs when the window closes (the skin manager enabled and restored).
    void setClosedHook(std::function<void()> hook) { m_closedHook = std::move(hook); }

    ProposalForm form() const;
    // Picture n (0 to 2): the file dialog, then the size check.
    void choosePicture(int n);
    void chooseFile(); // "..."
    void upload(); // "Upload Skin"

    QComboBox *countryBox, *typeBox, *tankBox; // ComboBox1 to ComboBox3
    QLineEdit *fileEdit, *nameEdit, *authorEdit, *authorUrlEdit, *uploaderEdit; // Edit1 to Edit5
    QPushButton *browseButton, *uploadButton; // Button1, Button2
    std::array<QLabel *, 3> pictures; // Image1 to Image3
    QLabel *infoLabel; // Label4

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void countryChosen();
    void typeChosen();
    void setUploading(bool uploading);
    void finished(bool uploaded);
    void clearPictures();
    void clearFields();

    core::AppContext &m_context;
    UserSkinUpload m_logic;
    std::array<QString, 3> m_pictureFiles;
    std::function<void()> m_closedHook;
};

using Tuserupload = UserUploadWindow;

} // namespace skins
