#pragma once

#include "options/option_editor.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace support {
class ChoiceGroup;
}

namespace options {

// The publisher's option definition editor: one page "OPT V3" with the option and
// option-of-option selectors, the block's fields and seven modification rows, and the picture
// of the alternative. The logic is OptionEditor.
class OptionEditorWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OptionEditorWindow(core::AppContext &context, QWidget *parent = nullptr);

    // The way in for the upload page's "Edit Options": takes the mod (refusing with the
    // editor's message), loads its definition and shows the window with nothing chosen.
    bool openFor(const EditedMod &mod);

    OptionEditor &editor() { return m_editor; }

    struct Row
    {
        QComboBox *action;
        QLineEdit *newValue;
        QLineEdit *target;
        QLineEdit *lineNumber;
    };
    const Row &row(int m) const { return m_rows.at(m - 1); } // 1 to 7

    QTabWidget *pages;
    QComboBox *optionSelector;
    QLineEdit *optionTitle;
    QCheckBox *enabledBox;
    QLabel *youEditLabel;
    QComboBox *alternativeSelector;
    QComboBox *preselection;
    QPushButton *saveButton;
    QLabel *preview;
    QPushButton *addPictureButton;
    QPushButton *removePictureButton;
    QPushButton *removeFromServerButton;
    QLineEdit *alternativeName;
    support::ChoiceGroup *inputKind; // hidden

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void optionChanged(int index);
    void alternativeChanged(int index);
    void actionChanged(int m);
    void save();
    void showFields(const EditorBlock &fields);
    EditorBlock fields() const;
    void showPicture();
    void resetSelection();

    OptionEditor m_editor;
    std::array<Row, ModificationCount> m_rows {};
};
using TForm13 = OptionEditorWindow;

} // namespace options
