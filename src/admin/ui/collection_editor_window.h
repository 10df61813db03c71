#pragma once

#include "admin/collection_editor.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace core {
struct AppContext;
}

namespace admin {

// "Admin Collection Editor" (TForm22): collection names, the chosen collection's skin paths and
// its three previews. The work lives in CollectionEditor.
class CollectionEditorWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PictureWidth = 217;
    static constexpr int PictureHeight = 154;

    explicit CollectionEditorWindow(core::AppContext &context, QWidget *parent = nullptr);

    CollectionEditor &logic() { return m_logic; }
    // "Add selected Skin from Browser": the skin path chosen in the skin manager, empty when none.
    void setChosenSkin(std::function<QString()> chosenSkin) { m_chosenSkin = std::move(chosenSkin); }
    QString chosenCollection() const { return m_collection; }
    QStringList memoLines() const;

    std::array<QLabel *, 3> pictures; // Image1 to Image3
    std::array<QPushButton *, 3> pictureRemove, pictureAdd;
    QListWidget *nameList; // ListBox1
    QLineEdit *nameEdit; // Edit1
    QPushButton *nameRemove, *nameAdd;
    QPlainTextEdit *memo; // Memo1
    QPushButton *addSkin, *save; // Button3, Button4

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPicture(int n, const QString &file);

    core::AppContext &m_context;
    CollectionEditor m_logic;
    std::function<QString()> m_chosenSkin;
    QString m_collection;
};

using TForm22 = CollectionEditorWindow;

} // namespace admin
