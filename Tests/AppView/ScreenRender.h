#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Lays the screen out at `size` and writes it at 1x and 2x under the build tree
// (<name>.png and <name>@2x.png), for review.
inline void renderScreen(QWidget& screen, QSize size, const QString& name)
{
    screen.resize(size);
    screen.layout()->activate();
    // Layouts settle over a few passes of posted layout requests.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(screen.grab().save(dir + u'/' + name + QStringLiteral(".png")));
    QPixmap hiDpi(screen.size() * 2);
    hiDpi.fill(Qt::transparent);  // translucent screens must not show stale memory
    hiDpi.setDevicePixelRatio(2);
    screen.render(&hiDpi);
    EXPECT_TRUE(hiDpi.save(dir + u'/' + name + QStringLiteral("@2x.png")));
}
