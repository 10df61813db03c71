#pragma once

#include "presets/presets.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace core {
struct AppContext;
}

namespace presets {

// The presets window (TForm11): the preset list, the selected preset's description and
// "Install this Preset". Its two timers' work belongs to other windows and is wired by the
// program: progressTimer (500 ms) mirrors the main window's update progress on the welcome
// window; this window's speed line is part of the program's one-second transfer display.
class PresetsWindow : public QWidget, public PresetsView
{
    Q_OBJECT
public:
    explicit PresetsWindow(core::AppContext &context, QWidget *parent = nullptr);

    void setLogic(Presets *logic) { m_logic = logic; }

    void setPresetNames(const QStringList &names) override;
    bool hasSelection() const override;
    QString selectFirstEntry() override;
    void setListEnabled(bool enabled) override;
    void showDescription(const QStringList &lines) override;
    void setInstallEnabled(bool enabled) override;
    void setProgress(int value) override;
    void setProgressTimerRunning(bool running) override;

    QLabel *selectLabel, *infoLabel, *speedLabel;
    QComboBox *presetList;
    QPlainTextEdit *description;
    QPushButton *installButton;
    QCheckBox *deleteModsBox; // always checked, never shown: every install empties the folders
    QProgressBar *progressBar;
    QTimer *progressTimer; // Timer1

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Presets *m_logic = nullptr;
};

using TForm11 = PresetsWindow;

} // namespace presets
