#pragma once

// Readable GoogleTest output for Qt values: found by argument-dependent lookup.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QByteArray &value, std::ostream *os)
{
    constexpr qsizetype shown = 200;
    *os << '"' << value.left(shown).toPercentEncoding(" !#$&'()*+,/:;=?@[]<>{}|^~`\"").toStdString() << '"';
    if (value.size() > shown)
        *os << "... (" << value.size() << " bytes)";
}
