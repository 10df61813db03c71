#pragma once

#include <QString>
#include <stdexcept>

namespace support {

// The one exception type for file and transfer failures. It carries the
// failing component's own error text, which callers put into their log lines.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    { }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace support
