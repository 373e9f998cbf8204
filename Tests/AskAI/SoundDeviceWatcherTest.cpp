#include "AskAI/VoiceStack/SoundDeviceWatcher.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A desktop without a sound server: the watcher knows no defaults, so the
// multimedia layer's own choice stands.
TEST(SoundDeviceWatcher, WithoutASoundServerItKnowsNoDefaults)
{
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath(QStringLiteral("no-server"))).toUtf8());
    const SoundDeviceWatcher watcher;
    EXPECT_TRUE(watcher.defaultInput().isEmpty());
    EXPECT_TRUE(watcher.defaultOutput().isEmpty());
    qunsetenv("PULSE_SERVER");
}
