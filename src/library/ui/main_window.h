#pragma once

#include <QWidget>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace core {
struct AppContext;
}

namespace library {

struct LibraryState;
struct ModListEntry;

// The main window: categories, the mod list with its tick boxes, "Install selected Mods" and
// the details of the selected mod.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(core::AppContext &context, LibraryState &state, QWidget *parent = nullptr);

    // Rebuilds the category group from CategoryList.
    void setCategories(const QStringList &categories);
    void setCategoryColumns(int columns);
    QString selectedCategory() const;
    void selectCategory(int index);
    // Fills the mod list of the selected category (the first one when none is selected).
    void FillModList();
    // The English names of the entries shown.
    QStringList categoryEntries() const;
    // Ticks or unticks a mod's entry without reporting it as the player's choice.
    void setEntryChecked(const QString &modNumber, bool checked);
    // Shows the selected entry's description.
    void showDetails();

    QLabel *statusLabel; // header status
    QListWidget *modList;
    QPushButton *installButton;
    QLabel *downloadLabel;
    QProgressBar *smallProgress, *updateProgress;
    QTextEdit *description;
    QMenu *modMenu;

signals:
    // The player ticked or unticked an entry (English display name).
    void modTicked(const QString &category, const QString &englishName);
    void modUnticked(const QString &category, const QString &englishName);
    void installRequested();
    void resetFilesRequested(const QString &entryText);
    void resetSettingsRequested(const QString &entryText);
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void entryChanged(QListWidgetItem *item);

    core::AppContext &m_context;
    LibraryState &m_state;
    QButtonGroup *m_categories;
    QGridLayout *m_categoryGrid;
    int m_columns = 3;
    bool m_filling = false;
};
using TMainForm = MainWindow;

} // namespace library
