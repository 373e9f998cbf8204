#include "AskAI/VoiceModule.h"
#include "Support/X11/CountingClient.h"
#include "Support/X11/X11Desktop.h"

#include "Support/TempHome.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPushButton>
#include <QRasterWindow>

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <optional>

namespace {

// Another X client for the tests: a full-screen window of one colour.
class ColourWindow : public QRasterWindow {
public:
    explicit ColourWindow(QColor colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), m_colour); }

private:
    QColor m_colour;
};

int paintHelper(int argc, char** argv, const char* colour)
{
    QGuiApplication app(argc, argv);
    ColourWindow window{QColor(QString::fromLatin1(colour))};
    window.showFullScreen();
    window.requestActivate();
    std::cout << "shown" << std::endl;
    return app.exec();
}

// Another application the user types into: says "key" for each key it gets and "focus" each time it gets the keyboard.
class CountingWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::blue); }
    void keyPressEvent(QKeyEvent*) override { std::cout << "key" << std::endl; }
    void focusInEvent(QFocusEvent*) override { std::cout << "focus" << std::endl; }
};

int countingHelper(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    CountingWindow window;
    window.setGeometry(100, 100, 800, 500);
    window.show();
    window.requestActivate();
    std::cout << "shown" << std::endl;
    return app.exec();
}

// Another application with one button the user may click: says "click" for
// each click on it (a press and a release on the button), "shown" once up.
// It stands where ClickCountingClient says, without a window manager's frame.
int clickCountingHelper(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPushButton button(QStringLiteral("Delete everything"));
    button.setWindowFlags(Qt::Window | Qt::BypassWindowManagerHint);
    button.setGeometry(ClickCountingClient::button);
    QObject::connect(&button, &QPushButton::clicked, [] { std::cout << "click" << std::endl; });
    button.show();
    std::cout << "shown" << std::endl;
    return app.exec();
}

bool isListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}

}

// An executable built with VORN_X11_SCREEN ("1024x600x24") tests on a screen of that size.
#ifndef VORN_X11_SCREEN
#define VORN_X11_SCREEN "1280x800x24"
#endif

X11Desktop* testDesktop = nullptr;

// The tests run on the xcb platform of their own X server. Started as
// `test_askai_x11 --paint COLOUR` (by a test, on that server), the binary is
// the other client whose window a screenshot must show; started with
// `--count-keys`, it is another application counting the keys it is given;
// with `--count-clicks`, one counting the clicks on its button.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--paint") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return paintHelper(argc, argv, argv[2]);
    }
    if (argc == 2 && std::strcmp(argv[1], "--count-clicks") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return clickCountingHelper(argc, argv);
    }
    if (argc == 2 && std::strcmp(argv[1], "--count-keys") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return countingHelper(argc, argv);
    }
    TempHome::isolateProcess();
    std::optional<X11Desktop> desktop;
    if (isListing(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        desktop.emplace(VORN_X11_SCREEN);
        if (!desktop->ready()) {
            std::cerr << "Xvfb did not start" << std::endl;
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        testDesktop = &*desktop;
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setOrganizationName(QStringLiteral("Vorn"));
        QApplication::setApplicationName(QStringLiteral("Vorn"));
        // Code run with its defaults loads the voice module the build laid out.
        VoiceModule::setDirectory(QStringLiteral(VORN_BUNDLE_DIR "/Contents/PlugIns"));
        ::testing::InitGoogleTest(&argc, argv);
        if (desktop && !desktop->waitForWindowManager()) {
            std::cerr << "openbox did not start" << std::endl;
            return 1;
        }
        status = RUN_ALL_TESTS();
    }
    testDesktop = nullptr;
    return status;
}
