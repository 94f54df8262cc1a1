// The closer baseline of the start-up benchmark: a plain Qt window laid out like Lintuvo's, with
// the same texts, fonts and colours, and none of the form layer.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

// Builds a plain Qt window whose child widgets sit at fixed coordinates, with no layout object.
// AddLabel sets font, bounds and centring for one label, and a background only when one is given;
// with nullptr the label keeps the colour from the window's own style sheet, which cascades to its
// children. The window owns the labels as their parent, so nothing here deletes them.
void AddLabel(QWidget* window, const QString& text, const char* family, int pixels, QRect bounds,
              const char* background) {
    auto* label = new QLabel(text, window);
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignCenter);
    if (background != nullptr)
        label->setStyleSheet(QStringLiteral("background: %1").arg(QLatin1String(background)));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Dorimbo"));
    window.setFixedSize(792, 550);
    window.setStyleSheet(QStringLiteral("QWidget { background: rgb(218, 218, 255) }"));
    AddLabel(&window, QStringLiteral("100"), "Liberation Sans", 341, {0, 0, 792, 381}, nullptr);
    // Three panels of 264 pixels fill the width of 792, and 381 + 169 fills the height of 550.
    AddLabel(&window, QStringLiteral("正數"), "AR PL UKai TW", 85, {0, 381, 264, 169},
             "rgb(255, 232, 208)");
    AddLabel(&window, QStringLiteral("暫停"), "AR PL UKai TW", 85, {264, 381, 264, 169},
             "rgb(170, 170, 255)");
    AddLabel(&window, QStringLiteral("倒數"), "AR PL UKai TW", 85, {528, 381, 264, 169},
             "rgb(208, 255, 172)");
    AddLabel(&window, QStringLiteral("起始數："), "AR PL UMing TW", 19, {28, 352, 84, 23}, nullptr);
    AddLabel(&window, QStringLiteral("間隔數："), "AR PL UMing TW", 19, {644, 352, 84, 23},
             nullptr);
    // Each box starts where its caption ends: 28 + 84 = 112 and 644 + 84 = 728. Being created
    // after the number's label, which reaches down to 381, captions and boxes stack above it.
    for (int left : {112, 728}) {
        auto* edit = new QLineEdit(QStringLiteral("1"), &window);
        edit->setGeometry(left, 350, 45, 27);
        edit->setMaxLength(3);
    }
    window.show();
    return QApplication::exec();
}
