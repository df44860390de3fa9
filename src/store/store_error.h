#pragma once

#include <QString>

#include <stdexcept>

// A failure of the file store (no permission, disk full, a key that names no file of the
// store, ...). It travels in the QFuture of the operation to whoever awaits it.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    { }
    QString message() const { return m_message; }

private:
    QString m_message;
};
