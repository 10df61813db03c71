#include "library/mod_record.h"

namespace library {

namespace {

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

bool isModNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Quoting follows CSV readers: the quote characters are not part of the field, and inside a
// run the same quote written twice stands for one literal quote. A run that never closes
// lasts to the end of the line.
QStringList ParseModRecord(const QString &line)
{
    QStringList fields;
    QString field;
    QChar quote; // null outside a quoted run
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c != quote)
                field += c;
            else if (i + 1 < line.size() && line.at(i + 1) == quote)
                field += line.at(++i);
            else
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == QLatin1Char(',')) {
            if (!field.isEmpty())
                fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty())
        fields.append(field);
    return fields;
}

std::optional<ModRecord> ModRecord::parse(const QString &line)
{
    const QStringList fields = ParseModRecord(line);
    if (fields.size() < 4 || !isModNumber(fields.at(1)))
        return std::nullopt;

    ModRecord record {fields.at(0), fields.at(1), fields.at(2), fields.at(3)};
    // The flag is field 4, or the first "Optional=" entry further on; readers look it up by name.
    const QLatin1String flagName("Optional=");
    for (qsizetype i = 4; i < fields.size(); ++i) {
        if (fields.at(i).startsWith(flagName, Qt::CaseInsensitive)) {
            record.optional = fields.at(i).mid(flagName.size()) == QLatin1String("JA");
            break;
        }
    }
    return record;
}

} // namespace library
