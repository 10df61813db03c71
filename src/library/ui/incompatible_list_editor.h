#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace core {
struct AppContext;
}

namespace library {

// The administrators' editor of a mod's incompatibility list before its upload (TForm23): one
// ModNumber per line, saved as Admin\Templates\<n>.inc, n being the number of the upload form.
class IncompatibleListEditor : public QWidget
{
    Q_OBJECT
public:
    explicit IncompatibleListEditor(core::AppContext &context, QWidget *parent = nullptr);

    // The upload form's mod number; the editor saves under it.
    void setModNumber(const QString &modNumber) { m_modNumber = modNumber; }
    QString modNumber() const { return m_modNumber; }
    // Loading a mod's upload template: the editor holds that mod's list, or nothing.
    void loadTemplate(const QString &modNumber);

    // "save and close". False (the window stays open, the reason shown) when saving failed.
    bool saveAndClose();
    void setStayOnTop(bool on);

    QPlainTextEdit *numbers;
    QPushButton *saveButton;
    QCheckBox *stayOnTop;

private:
    core::AppContext &m_context;
    QString m_modNumber;
};
using TForm23 = IncompatibleListEditor;

} // namespace library
