// The shell's own face on the offscreen platform, rendered into the build
// tree: the first-run window that says no configuration exists (at 1x and
// 2x) and the application icon at its usual sizes.
#include "Support/TempHome.h"

#include "App/NoConfigurationWindow.h"
#include "App/ShellMessageWindow.h"
#include "AppView/AppServices.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QString renderDir()
{
    const QString dir = QStringLiteral(VORN_APP_RENDER_DIR);
    QDir().mkpath(dir);
    return dir;
}

// Saves the window at 1x and 2x; answers the 1x image.
QImage renderBoth(QWidget& window, const QString& name)
{
    window.show();
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    EXPECT_TRUE(image.save(QStringLiteral("%1/%2.png").arg(renderDir(), name)));
    QPixmap hiDpi(window.size() * 2);
    hiDpi.setDevicePixelRatio(2);
    window.render(&hiDpi);
    EXPECT_TRUE(hiDpi.save(QStringLiteral("%1/%2@2x.png").arg(renderDir(), name)));
    return image;
}

AppConfig configAt(const QString& base)
{
    AppConfig config;
    config.basePath = base;
    return config;
}

}

TEST(ShellWindows, TheFirstRunWindowNamesTheMissingFileAndClosingItEndsTheFirstRunOnce)
{
    TempHome home;
    AppServices services(configAt(QStringLiteral("/home/ada/.vorn")), nullptr);
    NoConfigurationWindow welcome(services);
    int closes = 0;
    QObject::connect(&welcome, &WelcomeFlow::willClose, [&] { ++closes; });
    welcome.show();
    EXPECT_TRUE(welcome.window().message().contains(QStringLiteral("/home/ada/.vorn/settings.json")));
    const QImage image = renderBoth(welcome.window(), QStringLiteral("first-run-window"));
    EXPECT_GE(image.width(), 400);

    welcome.window().close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(welcome.window().isVisible());
}

TEST(ShellWindows, TheApplicationIconIsBuiltInAndSharpAtEverySize)
{
    const QIcon icon(QStringLiteral(":/app/vorn.svg"));
    for (const int size : {16, 32, 64, 256}) {
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corners are transparent";
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
        EXPECT_TRUE(image.save(QStringLiteral("%1/app-icon-%2.png").arg(renderDir()).arg(size)));
    }
}
