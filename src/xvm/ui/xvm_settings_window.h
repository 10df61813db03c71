#pragma once

#include "xvm/xvm_settings.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace core {
struct AppContext;
}

namespace support {
class ChoiceGroup;
}

namespace xvm {

// The XVM settings window (TForm6): nine pages of three columns holding the 180 choice groups
// "Radiogroup1" to "Radiogroup180", the two pictures of the setting last treated, the zoom
// pictures, "save and close", and the panels for "no XVM installed" and for progress. The
// decisions live in XvmSettings; the window shows them and reports the player's choices. While
// loaded, a 200 ms timer per page treats the group under the pointer as if clicked.
class XvmSettingsWindow : public QWidget, public XvmSettingsView
{
    Q_OBJECT
public:
    static constexpr int ColumnWidth = 310;
    static constexpr int HeadingHeight = 19;
    static constexpr int HoverIntervalMs = 200;

    explicit XvmSettingsWindow(core::AppContext &context, QWidget *parent = nullptr);

    void setLogic(XvmSettings *logic) { m_logic = logic; }

    void showWindow() override;
    void closeWindow() override;
    void showMessagePanel(bool shown) override;
    void showProgress(const QString &text) override;
    void hideProgress(const QString &text) override;
    void loadStarted(const QString &config) override;
    void setColumnHeading(int page, int column, const QString &text) override;
    void setPageTab(int page, const QString &caption, bool shown) override;
    void fillGroup(int group, const QString &caption, const QStringList &alternatives, bool shown) override;
    void setGroupPosition(int group, int position) override;
    void markGroupApplied(int group) override;
    void fitPage(int page) override;
    void showPictures(const QString &upper, const QString &lower) override;
    void setSaveEnabled(bool enabled) override;
    void loadFinished() override;

    support::ChoiceGroup *group(int n) const { return m_groups.at(n - 1); } // 1 to 180
    QLabel *columnHeading(int page, int column) const { return m_headings.at((page - 1) * 3 + column - 1); }
    QTimer *hoverTimer(int page) const { return m_hoverTimers.at(page - 1); }
    int fontZoom() const { return m_fontZoom; }
    void setFontZoom(int pointSize);

    QTabWidget *pages;
    QLabel *messagePanel;
    QLabel *progressPanel;
    QWidget *picturePanel;
    QLabel *upperPicture, *lowerPicture;
    QLabel *zoomIn, *zoomOut;
    QPushButton *saveButton;
    QComboBox *setSelector; // hidden

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hoverTick(int page);
    void startHover(int page);
    void applyGroupFont(int n);
    void placeOverlays();

    core::AppContext &m_context;
    XvmSettings *m_logic = nullptr;
    std::array<support::ChoiceGroup *, GroupCount> m_groups {};
    std::array<bool, GroupCount> m_applied {};
    std::array<QLabel *, PageCount * ColumnsPerPage> m_headings {};
    std::array<QTimer *, PageCount> m_hoverTimers {};
    QString m_hoverKey; // "r1" to "r20": the position on its page of the group last treated
    int m_fontZoom = 8;
};
using TForm6 = XvmSettingsWindow;

} // namespace xvm
