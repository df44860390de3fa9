#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hullmark"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Hullmark"));
    window.resize(1100, 750);
    window.show();
    return QApplication::exec();
}
