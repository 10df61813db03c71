#pragma once

// How a window registers the controls that show language file values (core/language_keys.h).
// Each window binds its own controls when it is built; the bindings go with the window. Each
// binding can also read the control's text, so a language file can be built from what runs.

#include "core/language_keys.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QWidget>

namespace core {

// A control with setText (label, button, check box, radio button): value valueIndex of key.
template <class Control>
void bindText(LanguageTargets &targets, const QString &key, Control *control, int valueIndex = 0)
{
    targets.add(
        key, valueIndex, [control](const QString &value) { control->setText(value); }, control,
        [control] { return control->text(); });
}

inline void bindTitle(LanguageTargets &targets, const QString &key, QGroupBox *group, int valueIndex = 0)
{
    targets.add(
        key, valueIndex, [group](const QString &value) { group->setTitle(value); }, group,
        [group] { return group->title(); });
}

inline void bindWindowTitle(LanguageTargets &targets, const QString &key, QWidget *window)
{
    targets.add(
        key, 0, [window](const QString &value) { window->setWindowTitle(value); }, window,
        [window] { return window->windowTitle(); });
}

inline void bindTabText(LanguageTargets &targets, const QString &key, QTabWidget *tabs, int tab)
{
    targets.add(
        key, 0, [tabs, tab](const QString &value) { tabs->setTabText(tab, value); }, tabs,
        [tabs, tab] { return tabs->tabText(tab); });
}

// A tooltip: its English text here, a language file's value when one is applied.
inline void bindToolTip(LanguageTargets &targets, const QString &key, QWidget *control, const QString &english)
{
    control->setToolTip(english);
    targets.add(
        key, 0, [control](const QString &value) { control->setToolTip(value); }, control,
        [control] { return control->toolTip(); });
}

} // namespace core
