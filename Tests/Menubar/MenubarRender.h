#pragma once

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Where the tray's render tests write their pictures.
inline QString menubarRenderDir()
{
    const QString dir = QStringLiteral(VORN_MENUBAR_RENDER_DIR);
    QDir().mkpath(dir);
    return dir;
}

// The widget at 1x and 2x into <render dir>/<name>.png and <name>@2x.png.
inline void saveRender(QWidget& widget, const QString& name)
{
    const QImage normal = widget.grab().toImage();
    ASSERT_TRUE(normal.save(menubarRenderDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    QPixmap hiDpi(widget.size() * 2);
    hiDpi.setDevicePixelRatio(2);
    hiDpi.fill(Qt::transparent);
    widget.render(&hiDpi);
    ASSERT_TRUE(hiDpi.save(menubarRenderDir() + QLatin1Char('/') + name + QStringLiteral("@2x.png")));
    EXPECT_GT(normal.height(), 40);
}
