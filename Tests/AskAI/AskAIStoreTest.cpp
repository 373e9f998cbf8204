/*
 * Drives the preferences store against real files in a temporary folder and checks when it writes,
 * what it announces and how it treats a file it can't use. A change made through update() is
 * announced at once but saved only after a quiet time, which each further change restarts; flush()
 * writes a pending save without waiting. The tests let the Qt event loop run while they wait,
 * since delayed work would stand still during a plain sleep. Each test has a folder of its own, so
 * no file carries over.
 */
#include "AskAI/AskAIStore.h"

#include "Support/RunTask.h"
#include "Support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// Lets the event loop run for about `time`.
void spin(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// Gives the file's inode number, or 0 when stat fails, as it does for a missing file. Replacing a
// file by renaming a new one over it changes the number even if the content is the same, so two
// equal numbers mean no such replacement took place.
ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class AskAIStoreTest : public testing::Test {
protected:
    // The members depend on their order: file is built from dir, and backup from file. The Vorn
    // subfolder isn't created here, which the first test relies on.
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("Vorn/ask-ai.json"));
    QString backup = file + QStringLiteral(".bak");

    static void rename(AskAIStore& store, const char* model)
    {
        store.update([&](AskAIPrefs& prefs) { prefs.defaultModel = QString::fromUtf8(model); });
    }
};

TEST_F(AskAIStoreTest, FirstStartUsesTheDefaultsAndWritesNothingUntilAChange)
{
    AskAIStore store(file);
    EXPECT_EQ(store.prefs(), AskAIPrefs());
    spin(500ms);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(backup));

    rename(store, "qwen");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));  // the missing folder is created too
    EXPECT_EQ(AskAIPrefs::fromJson(TestFiles::readText(file))->defaultModel, QStringLiteral("qwen"));
}

TEST_F(AskAIStoreTest, ABurstOfChangesIsOneWriteWithAllOfThem)
{
    AskAIStore store(file);
    int announced = 0;
    QObject::connect(&store, &AskAIStore::prefsChanged, [&] { ++announced; });
    rename(store, "one");
    // The pauses must stay shorter than the store's quiet time, or a save would already be on disk
    // at the check below.
    spin(100ms);
    store.update([](AskAIPrefs& prefs) { prefs.sendOnEnter = true; });
    spin(100ms);
    store.update([](AskAIPrefs& prefs) { prefs.panelWidth = 720; });
    EXPECT_FALSE(QFile::exists(file));  // each change pushed the save back

    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));
    const ino_t written = inode(file);
    spin(600ms);
    EXPECT_EQ(inode(file), written);  // replaced atomically only once
    const AskAIPrefs saved = *AskAIPrefs::fromJson(TestFiles::readText(file));
    EXPECT_EQ(saved, store.prefs());
    EXPECT_EQ(saved.defaultModel, QStringLiteral("one"));
    EXPECT_TRUE(saved.sendOnEnter);
    EXPECT_EQ(saved.panelWidth, 720);
    // Announcements aren't merged as the writes are: three updates give three signals.
    EXPECT_EQ(announced, 3);
}

TEST_F(AskAIStoreTest, OnlyRealChangesAreAnnouncedAndSaved)
{
    AskAIStore store(file);
    QList<std::pair<QString, QString>> changes;
    store.setOnChange([&](const AskAIPrefs& old, const AskAIPrefs& now) { changes.append({old.defaultModel, now.defaultModel}); });
    int announced = 0;
    QObject::connect(&store, &AskAIStore::prefsChanged, [&] { ++announced; });

    // Setting values equal to the current ones is no change, so it neither signals nor schedules a
    // save.
    store.setPrefs(AskAIPrefs());
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(store.isSavePending());

    // A change undone within the quiet time: two changes, one write of the old values.
    rename(store, "changed");
    rename(store, "");
    // The callback gets the record before and after each update, so the second pair starts where
    // the first one ended.
    EXPECT_EQ(changes, (QList<std::pair<QString, QString>>{{"", "changed"}, {"changed", ""}}));
    EXPECT_EQ(announced, 2);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));
    EXPECT_EQ(*AskAIPrefs::fromJson(TestFiles::readText(file)), AskAIPrefs());
}

TEST_F(AskAIStoreTest, QuittingWritesAPendingSaveAtOnce)
{
    {
        // The inner scope destroys this store before the next one opens the same file, so the
        // value found there can only come from disk.
        AskAIStore store(file);
        store.flush();  // nothing pending: nothing written
        EXPECT_FALSE(QFile::exists(file));
        rename(store, "at-quit");
        // The flush has to come within the quiet time to prove anything; later, the save would
        // have happened by itself.
        spin(200ms);
        store.flush();
        EXPECT_FALSE(store.isSavePending());
        EXPECT_EQ(AskAIPrefs::fromJson(TestFiles::readText(file))->defaultModel, QStringLiteral("at-quit"));
    }
    AskAIStore again(file);
    EXPECT_EQ(again.prefs().defaultModel, QStringLiteral("at-quit"));
}

TEST_F(AskAIStoreTest, AFileThatIsNotJsonIsBackedUpAndReplacedAtTheFirstChange)
{
    TestFiles::writeText(backup, "an older backup");
    TestFiles::writeText(file, "{ not json");
    // Opening alone makes the backup: the damaged text takes the place of the older backup, while
    // the file itself stays untouched until a change. The save that follows makes no second
    // backup, so the damaged text is still there at the end.
    AskAIStore store(file);
    EXPECT_EQ(store.prefs(), AskAIPrefs());
    EXPECT_EQ(TestFiles::readText(backup), QByteArray("{ not json"));
    EXPECT_EQ(TestFiles::readText(file), QByteArray("{ not json"));

    rename(store, "fresh");
    store.flush();
    AskAIPrefs expected;
    expected.defaultModel = QStringLiteral("fresh");
    EXPECT_EQ(AskAIPrefs::fromJson(TestFiles::readText(file)), expected);
    EXPECT_EQ(TestFiles::readText(backup), QByteArray("{ not json"));
}

TEST_F(AskAIStoreTest, WrongTypesAreMendedWithoutABackup)
{
    // This document parses, so it isn't treated as damaged. Usable members are kept and the others
    // fall back one by one: "wide" becomes 680 and the number 1 becomes false. The next save
    // writes these mended values to the file.
    TestFiles::writeText(file, R"({"defaultModel": "kept", "panelWidth": "wide", "sendOnEnter": 1})");
    AskAIStore store(file);
    EXPECT_EQ(store.prefs().defaultModel, QStringLiteral("kept"));
    EXPECT_EQ(store.prefs().panelWidth, 680);
    EXPECT_FALSE(QFile::exists(backup));
    store.update([](AskAIPrefs& prefs) { prefs.enabled = true; });
    store.flush();
    const QJsonObject saved = TestFiles::readJsonObject(file);
    EXPECT_EQ(saved.value(QStringLiteral("panelWidth")).toDouble(), 680);
    EXPECT_EQ(saved.value(QStringLiteral("sendOnEnter")), QJsonValue(false));
}

// A file that exists but cannot be read keeps its content: the old backup
// stays, and nothing overwrites the file until a backup of it has been made.
TEST_F(AskAIStoreTest, AnUnreadableFileIsNeverOverwrittenWithoutABackup)
{
    TestFiles::writeText(backup, "an older backup");
    // A folder in the file's place can't be read as a file by anyone, whereas taking away the read
    // permission wouldn't stop root.
    ASSERT_TRUE(QDir().mkpath(file));  // exists, but reading it fails
    AskAIStore store(file);
    EXPECT_EQ(store.prefs(), AskAIPrefs());
    EXPECT_EQ(TestFiles::readText(backup), QByteArray("an older backup"));

    rename(store, "while-unreadable");
    // No backup of the unreadable content can be made, so this flush must leave both paths as they
    // are.
    store.flush();
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(TestFiles::readText(backup), QByteArray("an older backup"));

    // Readable again, with the user's real preferences: they are backed up before the save.
    ASSERT_TRUE(QDir(file).removeRecursively());
    TestFiles::writeText(file, R"({"defaultModel": "the user's own"})");
    // Another change starts a new attempt to save. It now finds a readable file and copies it over
    // the older backup before writing.
    rename(store, "after");
    store.flush();
    EXPECT_EQ(TestFiles::readText(backup), QByteArray(R"({"defaultModel": "the user's own"})"));
    EXPECT_EQ(AskAIPrefs::fromJson(TestFiles::readText(file))->defaultModel, QStringLiteral("after"));
}

}
