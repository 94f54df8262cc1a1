// The lower baseline of the start-up benchmark: a Qt window of Lintuvo's size holding one QLabel,
// with Qt's default font.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("100"));
    window.setWindowTitle(QStringLiteral("Dorimbo"));
    window.setFixedSize(792, 550);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return QApplication::exec();
}
