#pragma once

// The pages of the settings window. Each page builds its controls and exposes them; the
// window binds them to the settings values and to the actions of the logic layer.

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace core {

class GeneralPage : public QWidget
{
public:
    explicit GeneralPage(QWidget *parent = nullptr);

    QLabel *gamePathLabel;
    QComboBox *gamePath;
    QPushButton *autoDetect, *selectManually, *removePath;
    QCheckBox *logByStartup, *extendedLog, *preloadPictures, *startLauncherToo, *removeAppreciation, *savePositions;
    QLabel *multiPathLabel;
    std::array<QCheckBox *, 4> multiPath;
    QCheckBox *preloadMods, *dbOncePerDay; // hidden
    QPushButton *downloadAllPictures; // hidden

    void setMultiPathVisible(bool visible);
};

class FontsPage : public QWidget
{
public:
    explicit FontsPage(QWidget *parent = nullptr);
    QPushButton *editCategoryFont, *editModListFont, *setDefault;
    // Hidden; the hidden "Brelan RESET" group's "Enable Button" enables "Reset + Clean Install".
    QPushButton *resetCleanInstall;
    QGroupBox *resetGroup;
    QRadioButton *resetDisable, *resetEnable;
};

class CleaningPage : public QWidget
{
public:
    explicit CleaningPage(QWidget *parent = nullptr);
    QLabel *info;
    // In the order of the settings file's clean keys.
    std::array<QCheckBox *, 11> choices;
    QPushButton *startCleaning;
};

class DevelopmentPage : public QWidget
{
public:
    explicit DevelopmentPage(QWidget *parent = nullptr);
    QCheckBox *proLog;
};

class LanguagePage : public QWidget
{
public:
    explicit LanguagePage(QWidget *parent = nullptr);
    QLabel *caption;
    QComboBox *languages; // select-only
    QPushButton *downloadAll; // hidden
};

class DesignPage : public QWidget
{
public:
    explicit DesignPage(QWidget *parent = nullptr);
    QListWidget *styles;
    QPushButton *changeStyle;
};

class CategoriesPage : public QWidget
{
public:
    explicit CategoriesPage(QWidget *parent = nullptr);
    QLabel *hint;
    QListWidget *categories; // checkable items
    QPushButton *selectAll;
};

class UninstallPage : public QWidget
{
public:
    explicit UninstallPage(QWidget *parent = nullptr);
    QGroupBox *locked;
    QRadioButton *lockButton, *enableButton;
    QPushButton *uninstall;
    QLabel *waitLabel, *pleaseWaitLabel;

    // The start-up's library work is over: the lock group can be used and the labels go.
    void releaseLock();
};

class TesterPage : public QWidget
{
public:
    explicit TesterPage(QWidget *parent = nullptr);
    QLineEdit *password;
    QWidget *panel; // shown for the right password
    QPushButton *exportConfig, *importConfig, *openServerMessage;
    QCheckBox *deleteFirst;
};

class InfoPage : public QWidget
{
public:
    explicit InfoPage(QWidget *parent = nullptr);
    QPushButton *runtimeLog, *changeLog, *serverLog, *pythonLog, *xvmLog;
};

} // namespace core
