#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace core {

// The groups in which a language file's keys are checked, in checking order. A key whose value
// lines run past the end of the file, or whose target does not exist, fails its own group for
// that line; the other groups and the later lines go on.
enum class KeyGroup { P0, P1, P2, P2b, P3, P4, P5, P6 };

// "P0" ... "P6", "P2-b": the name the admin log line gives a failed group.
QString keyGroupName(KeyGroup group);

// One key of the language file format: the key line, how many value lines follow it, its group.
struct LanguageKey
{
    QString key;
    int valueCount = 1;
    KeyGroup group = KeyGroup::P0;
};

// Every key a language file may hold, group by group in checking order. The format knows every
// key, so a file is read the same way whichever windows exist to show its values.
const QList<LanguageKey> &languageKeys();
const LanguageKey *findLanguageKey(const QString &line);

// What the program does with the values of a language file. Each owner (a window, the message
// texts, the category translations) registers the values it shows, one setter per value; no
// list of all targets exists anywhere. Several owners may register the same key: their setters
// run in registration order.
class LanguageTargets
{
public:
    using Setter = std::function<void(const QString &value)>;
    // Reads the text the target shows now (a language built from the running program).
    using Reader = std::function<QString()>;

    // Registers setter for value valueIndex (from 0) of key. With an owner, the setter is dropped
    // once the owner is destroyed. A setter throws support::Error when its target does not exist
    // (a category the server does not have); that fails the key's group for the line.
    // Returns false, registering nothing, for an unknown key or value index.
    bool add(const QString &key, int valueIndex, Setter setter, const QObject *owner = nullptr, Reader reader = {});

    // The text value valueIndex of key shows now: the first registered target with a reader
    // whose owner still exists. nullopt when none can tell.
    std::optional<QString> read(const QString &key, int valueIndex = 0) const;

    // Runs the key groups against every non-empty line of a language file, from the first line
    // to the last; a later line overwrites what an earlier one set. Returns the group of each
    // failed key, in file order.
    QList<KeyGroup> apply(const QStringList &lines) const;

private:
    struct Target
    {
        int valueIndex = 0;
        QPointer<const QObject> owner;
        bool owned = false;
        Setter setter;
        Reader reader;
    };
    QHash<QString, QList<Target>> m_targets;
};

} // namespace core
