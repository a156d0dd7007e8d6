// SPDX-License-Identifier: MIT
// Another program's window for the saver to start over: a full-screen window that
// says on its standard output when it gains or loses the keyboard focus and
// each key and button pressed in it, so a test can tell where keys went.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class FocusProbe : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::darkGray); }
    void focusInEvent(QFocusEvent *) override { say("focus in"); }
    void focusOutEvent(QFocusEvent *) override { say("focus out"); }
    void keyPressEvent(QKeyEvent *event) override { say(QByteArray("key ") + QByteArray::number(event->key(), 16)); }
    void mousePressEvent(QMouseEvent *) override { say("button"); }

private:
    static void say(const QByteArray &line)
    {
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    FocusProbe window;
    // Full screen, so that the pointer is over it wherever it is.
    window.showFullScreen();
    return application.exec();
}
