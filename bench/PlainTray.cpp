// The yardstick of bench/tray-idle: the least a Qt 6 tray application is,
// a QSystemTrayIcon with a drawn picture at the tray's sizes, a menu of three
// rows and a tooltip, idling in its event loop.
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// A filled square at each size the tray may ask for.
QIcon picture()
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x30, 0x30, 0x30));
        painter.drawRoundedRect(QRectF(side * 0.1, side * 0.1, side * 0.8, side * 0.8), side * 0.15, side * 0.15);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QMenu menu;
    menu.addAction(QStringLiteral("Status: idle"))->setEnabled(false);
    menu.addAction(QStringLiteral("Settings…"));
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    QSystemTrayIcon tray(picture());
    tray.setContextMenu(&menu);
    tray.setToolTip(QStringLiteral("Plain tray"));
    tray.show();
    return app.exec();
}
