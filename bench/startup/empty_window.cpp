// The floor for bench_startup: an empty Qt Widgets window of the main
// window's size, shown, then "ready" once its show has been handled (the
// moment the program prints its own "ready" after its show sequence), then
// quit. What any Qt Widgets program costs to come up on this machine.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class EmptyWindow : public QWidget {
protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        QTimer::singleShot(0, qApp, [] {
            std::printf("ready\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(383, 207);
    window.show();
    return app.exec();
}
