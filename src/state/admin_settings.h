#pragma once

#include "store/unreadable_file.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class SettingsStore;

// The admin area's two settings: the PIN that guards it and whether its button is hidden
// from the home screen. Each change is written before it is taken over, so after a failed
// write the screens keep showing what is stored; adminChanged follows every change taken
// over. The PIN is kept only as a record of adminpin; hashing runs off this thread.
class AdminSettings : public QObject
{
    Q_OBJECT
public:
    // Does no input or output.
    explicit AdminSettings(SettingsStore &settings, QObject *parent = nullptr);

    // Reads both settings; called once at start-up. Gives the files that could not be read: an
    // unreadable PIN record keeps the area locked (no PIN matches it), an unreadable switch
    // shows the button.
    QFuture<QList<UnreadableFile>> load();

    // The stored PIN record, or none.
    const std::optional<QString> &pinRecord() const { return m_pinRecord; }
    bool locked() const;
    bool hideButton() const { return m_hideButton; }

    // Whether the entered text is the PIN. A PIN stored in plain text by an earlier version
    // is accepted and then replaced by a hashed record (the result does not wait for that
    // write).
    QFuture<bool> checkPin(QString entered);
    // None or empty text removes the PIN.
    QFuture<void> setPin(std::optional<QString> pin);
    QFuture<void> setHideButton(bool hide);

Q_SIGNALS:
    void adminChanged();

private:
    QFuture<void> replacePlainPin(QString plain, QString pin);

    SettingsStore &m_settings;
    std::optional<QString> m_pinRecord;
    bool m_pinUnreadable = false;
    bool m_hideButton = false;
};
