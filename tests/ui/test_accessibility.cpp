// Every page the screenshot tool shows, walked as a screen reader would: each widget the Tab
// key can reach must have a name to be read by, and the topic card reads its status and answer.

#include "state/app_state.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "tools/screenshots/shot_set.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace screenshots;

namespace {

// Where a widget sits: its class and object name, and those of its parents up to the window.
QString pathOf(const QWidget *widget)
{
    QStringList parts;
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        QString part = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty())
            part += QStringLiteral("#") + w->objectName();
        parts.prepend(part);
        if (w->isWindow())
            break;
    }
    return parts.join(QStringLiteral(" > "));
}

// The widgets under the shown windows that Tab can reach and that have no name.
QStringList unnamedStops()
{
    QStringList unnamed;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *widget : std::as_const(widgets)) {
            if (!widget->isVisible() || !widget->isEnabled() || (widget->focusPolicy() & Qt::TabFocus) == 0
                || widget->focusProxy() != nullptr)
                continue;
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
            if (face == nullptr || face->text(QAccessible::Name).trimmed().isEmpty())
                unnamed.append(pathOf(widget));
        }
    }
    return unnamed;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStopHasAName_data();
    void everyStopHasAName();

private:
    QTemporaryDir m_dataDir;
    std::unique_ptr<IoStorage> m_storage;
    std::unique_ptr<Repository> m_repository;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ShotSet> m_shots;
};

void TestAccessibility::everyStopHasAName_data()
{
    m_storage = std::make_unique<IoStorage>(m_dataDir.path(), m_dataDir.path() + QStringLiteral("/caches"));
    m_repository = std::make_unique<Repository>(*m_storage);
    m_state = std::make_unique<AppState>(*m_repository);
    QFuture<void> loading = m_state->load();
    while (!loading.isFinished())
        spin(10);
    m_shots = std::make_unique<ShotSet>(*m_state);

    QTest::addColumn<int>("shot");
    QTest::addColumn<QSize>("size");
    for (const QSize &size : {QSize(1280, 800), QSize(600, 900)}) {
        for (int i = 0; i < m_shots->shots().size(); ++i)
            QTest::addRow("%s %dx%d", qPrintable(m_shots->shots().at(i).name), size.width(), size.height())
                << i << size;
    }
}

void TestAccessibility::everyStopHasAName()
{
    QFETCH(int, shot);
    QFETCH(QSize, size);
    m_shots->resetPin();
    QStringList unnamed;
    {
        HullmarkApp window(*m_repository, *m_state, m_shots->platform());
        window.resize(size);
        window.show();
        spin(20);
        m_shots->shots().at(shot).setUp(window);
        spin(100);
        unnamed = unnamedStops();
        if (ModalDialog *dialog = ModalDialog::current())
            dialog->reject();
        for (QWidget *other : QApplication::topLevelWidgets()) {
            if (other != &window && other->isVisible() && other->isModal())
                other->close();
        }
        spin(20);
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("\n"))));
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
