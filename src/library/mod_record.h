#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace library {

// A mod number from a file or the server: decimal digits only, so it can name files safely.
bool isModNumber(const QString &text);

// Splits a catalogue line into its fields: at commas only (blanks belong to a field), empty
// fields skipped, and a quote character (' or ") starts a quoted run that a comma does not end.
QStringList ParseModRecord(const QString &line);

// One catalogue line: DisplayName,ModNumber,Category,UploadStamp[,Optional=JA|NEIN].
struct ModRecord
{
    QString DisplayName;
    QString ModNumber;
    QString Category;
    QString UploadStamp;
    bool optional = false; // "Optional=JA"

    // A line with fewer than four fields is no mod record: nullopt, never a crash.
    static std::optional<ModRecord> parse(const QString &line);
    QString ModKey() const { return ModNumber + QLatin1Char(',') + Category; }
};

} // namespace library
