#pragma once

#include "AppView/ServerTestRig.h"

#include "AppView/AppView.h"
#include "Theme/Appearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

// The main window over a test rig's services, in the light appearance, shown
// at the size it opens at (920×600).
struct OpenedAppView {
    explicit OpenedAppView(ServerTestRig& rig) : window(rig.services)
    {
        window.resize(920, 600);
        window.show();
    }

    Appearance appearance{Appearance::Scheme::light, false};
    AppView window;
};

// One pass of a test in an appearance: it holds the scheme and names the
// pass in failures and in render file names ("light", "dark").
struct SchemePass {
    explicit SchemePass(Appearance::Scheme scheme)
        : name(scheme == Appearance::Scheme::light ? QStringLiteral("light") : QStringLiteral("dark"))
        , trace(__FILE__, __LINE__, name.toStdString())
        , appearance(scheme, false)
    {
    }

    QString name;
    testing::ScopedTrace trace;
    Appearance appearance;
};

inline constexpr Appearance::Scheme bothSchemes[] = {Appearance::Scheme::light, Appearance::Scheme::dark};

// Writes `window` as `<file>.png` into the build tree's renders once its layouts have settled.
inline void renderWindow(QWidget& window, const QString& file)
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    const QString dir = QStringLiteral(VORN_APPVIEW_RENDER_DIR);
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(dir + u'/' + file + QStringLiteral(".png")));
}
