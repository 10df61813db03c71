#pragma once

#include "platform/platform.h"

#include <QHash>
#include <mutex>

namespace platform {

// The registry of a Wine prefix, read from the text files Wine keeps it in: user.reg holds
// HKEY_CURRENT_USER and system.reg HKEY_LOCAL_MACHINE, each with key paths relative to its
// hive. Each file is parsed once, on first use. A missing file, key or value reads as absent;
// a line that cannot be parsed is skipped.
class WineRegistry : public Registry
{
public:
    explicit WineRegistry(QString prefixDir);

    QStringList valueNames(Hive hive, const QString &key) const override;
    std::optional<QString> stringValue(Hive hive, const QString &key, const QString &name) const override;

private:
    struct Value
    {
        QString name; // "" for the default value ("@")
        std::optional<QString> text; // set for string data only
    };
    using Values = QList<Value>;
    using Keys = QHash<QString, Values>; // by case-folded key path

    struct HiveFile
    {
        std::once_flag parsed;
        Keys keys;
    };

    static Keys parse(const QByteArray &content);
    const Values *values(Hive hive, const QString &key) const;

    QString m_prefixDir;
    mutable HiveFile m_user;
    mutable HiveFile m_machine;
};

} // namespace platform
