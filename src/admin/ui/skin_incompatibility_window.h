#pragma once

#include "admin/skin_incompatibility_editor.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace core {
struct AppContext;
}

namespace admin {

// "IncModSkins" (TIncModSkins): the mod numbers that cannot be used with skins, one a line.
// The work lives in SkinIncompatibilityEditor.
class SkinIncompatibilityWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SkinIncompatibilityWindow(core::AppContext &context, QWidget *parent = nullptr);

    SkinIncompatibilityEditor &logic() { return m_logic; }
    // "Incompatible Mods": the working copy in the memo, and the window shown.
    void open();
    QStringList memoLines() const;

    QPlainTextEdit *memo;
    QPushButton *uploadButton; // "Upload changes"

private:
    SkinIncompatibilityEditor m_logic;
};

using TIncModSkins = SkinIncompatibilityWindow;

} // namespace admin
