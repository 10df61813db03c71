#pragma once

#include "admin/ui/admin_page.h"
#include "admin/xvm_editor.h"

#include <array>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace library {
class PictureView;
}

namespace admin {

class XvmPageNamesWindow;

// "XVM Options": the page only shows the record fields and forwards to the XvmEditor, which
// holds the working text and does the server work. The control names are the console's.
class XvmOptionsPage : public AdminPage
{
    Q_OBJECT
public:
    explicit XvmOptionsPage(core::AppContext &context, QWidget *parent = nullptr);
    ~XvmOptionsPage() override;

    XvmEditor &editor() { return *m_editor; }
    XvmPageNamesWindow *pageNamesWindow() const { return m_pageNames; }
    // The program's page-name editor (TForm7) in place of the page's own.
    void setPageNamesWindow(XvmPageNamesWindow *window);

    // The fields as "apply changes" reads them.
    XvmOptionForm form() const;
    void showForm(const XvmOptionForm &form);

    QComboBox *ComboBox8, *ComboBox4;
    QPushButton *deleteConfigButton, *pageNameButton, *loadButton, *cleanButton, *applyButton, *uploadButton;
    QListWidget *ListBox2;
    QLineEdit *Edit51, *Edit49, *Edit50, *Edit53, *Edit54, *Edit55;
    QLineEdit *configSetField; // the hidden set field of the record
    QRadioButton *userInput; // "User Input": its one choice
    std::array<QLineEdit *, 10> names; // Edit29 to Edit38
    std::array<QLineEdit *, 10> lines; // Edit39 to Edit48
    std::array<library::PictureView *, 2> Image; // Image4, Image5

private:
    void buildControls();
    void connectControls();
    void refreshButtons();
    void clearFields();
    void choosePicture(int slot);
    void removePicture(int slot);
    void showOptionMenu(const QPoint &at);
    void connectPageNames();

    XvmEditor *m_editor;
    XvmPageNamesWindow *m_pageNames;
};

} // namespace admin
