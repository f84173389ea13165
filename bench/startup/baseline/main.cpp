// The least that a Qt Widgets program shows: one window with one label, at the client's size. The startup benchmark
// measures the client against it.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    const QApplication application(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("欢迎使用")), 0, Qt::AlignCenter);
    window.show();
    return QApplication::exec();
}
