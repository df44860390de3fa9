#pragma once

#include <QString>

#include <stdexcept>

// A command that cannot be done as asked (a missing data folder, an unknown id, a folder that
// cannot be written): the one line the user reads, without the program's name. Exit status 1.
class CommandError : public std::runtime_error
{
public:
    explicit CommandError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
