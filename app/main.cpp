#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvel"));
    QLabel label(QStringLiteral("Orvel"));
    label.show();
    return app.exec();
}
