#include "AskAI/VoiceModule.h"
#include "Support/TempHome.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Widget tests need a platform; the offscreen one works without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before anything reads a path: the whole run lives in a throwaway home, so
    // no test can touch the machine's ~/.vorn, data folder or settings.
    TempHome::isolateProcess();

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorn"));
    QApplication::setApplicationName(QStringLiteral("Vorn"));
    // Code run with its defaults loads the voice module the build laid out.
    VoiceModule::setDirectory(QStringLiteral(VORN_BUNDLE_DIR "/Contents/PlugIns"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
