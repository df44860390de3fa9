/*
 * Sets up the main window: the theme first, then a navigator that fills the central widget, a
 * snack bar over it and the first page. Widgets deeper in the tree find the window again with
 * of().
 */
#include "ui/hullmark_app.h"

#include "ui/navigator.h"
#include "ui/screens/home_screen.h"
#include "ui/snack_bar.h"
#include "ui/theme.h"

#include <QApplication>
#include <QStyleFactory>
#include <QVBoxLayout>

void applyAppTheme()
{
    // The style, palette and style sheet belong to the whole application, so a second window does
    // not set them again.
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    const AppTheme theme = buildAppTheme();
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(theme.palette);
    qApp->setStyleSheet(theme.styleSheet);
}

HullmarkApp::HullmarkApp(Repository &repository, AppState &state, Platform &platform, const HomeFactory &home)
    : m_repository(repository)
    , m_state(state)
    , m_platform(platform)
{
    applyAppTheme();
    setWindowTitle(title);
    setMinimumSize(360, 480);
    resize(1100, 760);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator(central);
    layout->addWidget(m_navigator);
    // In no layout, so it takes no room from the pages; created after the navigator, it is stacked
    // above it.
    m_snackBar = new SnackBar(central);
    setCentralWidget(central);

    // Comes last because the page receives this window, whose navigator and snack bar exist by
    // now.
    m_navigator->push(home ? home(*this) : new HomeScreen(*this));
}

HullmarkApp::~HullmarkApp() = default;

void HullmarkApp::closeWithoutQuestions()
{
    // Set before close(), which delivers the close event before it returns.
    m_closingWithoutQuestions = true;
    close();
}

HullmarkApp *HullmarkApp::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto *app = qobject_cast<HullmarkApp *>(const_cast<QWidget *>(w)))
            return app;
    }
    return nullptr;
}

void HullmarkApp::showSnackBar(const QString &text)
{
    m_snackBar->showMessage(text);
}
