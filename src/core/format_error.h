#pragma once

#include <QString>

#include <stdexcept>

// A stored or imported text that cannot be read as the record it should hold. The message
// names what was wrong and, for records, the key path (for example
// "sections[2].topics[0].options[1]: expected a string").
class FormatError : public std::runtime_error
{
public:
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};
