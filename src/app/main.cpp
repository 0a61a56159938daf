#include <QApplication>
#include <QLabel>

// Entry point. Wiring of the program's globals lands here with the shell.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velora"));
    QLabel label(QStringLiteral("Velora 2014"));
    label.show();
    return app.exec();
}
