#pragma once

#include "options/option_engine.h"
#include "support/ui/choice_group.h"

#include <QStringList>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace core {
struct AppContext;
}

namespace options {

// The player's options window: a picture of the alternative last clicked, twenty choice lists
// on three pages, and SAVE. The option engine fills and shows it (PrepareModOptions); it works
// on CurrentMod.
class OptionsWindow : public QWidget, public OptionsView
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 10;

    explicit OptionsWindow(core::AppContext &context, QWidget *parent = nullptr);

    // The engine whose choices this window shows and whose SAVE it presses.
    void setEngine(OptionEngine *engine) { m_engine = engine; }

    void showOptions(const OptionChoices &choices) override;
    void closeOptions() override;
    void setDownloadSpeedDisplay(bool running) override;

    // "RadioGroup<o>", o = 1 to 20
    support::ChoiceGroup *group(int o) const { return m_groups.at(o - 1); }
    QWidget *panel(int i) const { return m_panels.at(i - 1); } // 1 to 10

    QLabel *picture;
    QTabWidget *pages;
    QPushButton *saveButton;
    QLabel *speedLabel;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const OptionChoices &choices);
    void sizeToPanels();
    void showChoicePicture(int o, int position);

    core::AppContext &m_context;
    OptionEngine *m_engine = nullptr;
    std::array<support::ChoiceGroup *, OptionCount> m_groups {};
    std::array<QWidget *, PanelCount> m_panels {};
    QTimer *m_speedTimer;
};
using TForm14 = OptionsWindow;

} // namespace options
