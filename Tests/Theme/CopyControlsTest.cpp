// The controls that copy a value: the code chip and the copy button.
#include "Support/RunTask.h"
#include "Theme/Components/CodeChip.h"
#include "Theme/Components/CopyIconButton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

TEST(CodeChip, ClickCopiesTheValueAndConfirmsForAWhile)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("previous"));
    CodeChip chip(QStringLiteral("/admin/api/login"));
    chip.show();
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Click to copy"));
    // The click lands near the corner and not on the text or symbol, so the whole chip has to take
    // it. The clipboard held "previous" until now, so finding the value there is the click's
    // doing.
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clipboardText(), QStringLiteral("/admin/api/login"));
    EXPECT_TRUE(chip.isCopied());
    EXPECT_EQ(chip.confirmation().symbolName(), QStringLiteral("checkmark"));
    // The symbol swap fades in over 0.12 s, then rests.
    EXPECT_LT(chip.confirmation().fadeProgress(), 1.0);
    EXPECT_TRUE(waitUntil([&] { return chip.confirmation().fadeProgress() == 1.0; }, 500ms));
    // The fade is over, yet the confirmation still stands: isCopied outlasts the 0.12 s swap and
    // falls back later, when the symbol returns too.
    EXPECT_TRUE(chip.isCopied());
    EXPECT_TRUE(waitUntil([&] { return !chip.isCopied(); }, 3s));
    EXPECT_EQ(chip.confirmation().symbolName(), QStringLiteral("document.on.document"));
}

TEST(CodeChip, MaxWidthCutsTheValueInTheMiddle)
{
    const QString value = QStringLiteral("sk-0123456789abcdefghijklmnopqrstuvwxyz-END");
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* chip = new CodeChip(value, 120);
    layout->addWidget(chip);
    host.resize(400, 60);
    host.show();
    QCoreApplication::processEvents();
    EXPECT_LE(chip->width(), 120);
    EXPECT_TRUE(chip->shownText().startsWith(QStringLiteral("sk-")));
    EXPECT_TRUE(chip->shownText().endsWith(QStringLiteral("END")));
    EXPECT_TRUE(chip->shownText().contains(QChar(0x2026)));
    // The same value without a limit asks for more than 120, which shows that the limit, and not a
    // short text, caused the cut.
    CodeChip free(value);
    EXPECT_GT(free.sizeHint().width(), 120);
}

// Takes the text by value, since parameters are copied or moved into the coroutine's frame; a
// reference to the caller's temporary would be dead by the time the pause ends.
QCoro::Task<QString> afterDelay(QString text, std::chrono::milliseconds delay)
{
    auto pause = QCoro::sleepFor(delay);
    co_await std::move(pause);
    co_return text;
}

TEST(CopyIconButton, CopiesTheValueOrWhatTheLoaderReturns)
{
    CopyIconButton fixed(QStringLiteral("fixed"), {}, QStringLiteral("Copy key"));
    fixed.show();
    EXPECT_EQ(fixed.toolTip(), QStringLiteral("Copy key"));
    EXPECT_EQ(fixed.size(), QSize(22, 22));
    QTest::mouseClick(&fixed, Qt::LeftButton, {}, QPoint(1, 1)); // beside the symbol
    EXPECT_EQ(clipboardText(), QStringLiteral("fixed"));
    EXPECT_TRUE(fixed.isCopied());

    CopyIconButton loaded(QStringLiteral("unused"), [] { return afterDelay(QStringLiteral("loaded"), 20ms); },
                          QStringLiteral("Copy"));
    loaded.show();
    QTest::mouseClick(&loaded, Qt::LeftButton);
    // The loader needs 20 ms, so nothing is confirmed yet. The fixed value "unused" must not be
    // copied when there is a loader.
    EXPECT_FALSE(loaded.isCopied());
    EXPECT_TRUE(waitUntil([] { return clipboardText() == QStringLiteral("loaded"); }));
    EXPECT_TRUE(loaded.isCopied());
}

TEST(CopyIconButton, FailingLoaderChangesNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    bool called = false;
    CopyIconButton button(QString(), [&]() -> QCoro::Task<QString> {
        called = true;
        auto pause = QCoro::sleepFor(5ms);
        co_await std::move(pause);
        throw std::runtime_error("no key");
    }, QStringLiteral("Copy"));
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return called; }));
    // called is set before the pause, so waiting for it shows that the loader started. This wait
    // covers the remaining 5 ms and the exception, after which the old clipboard text has to be
    // intact.
    QTest::qWait(50);
    EXPECT_EQ(clipboardText(), QStringLiteral("kept"));
    EXPECT_FALSE(button.isCopied());
}

TEST(CopyIconButton, SlowLoadsWriteInTheOrderTheyFinish)
{
    QStringList results{QStringLiteral("slow"), QStringLiteral("fast")};
    QList<std::chrono::milliseconds> delays{150ms, 20ms};
    int call = 0;
    QStringList seen;
    CopyIconButton button(QString(), [&] {
        // The number is taken when the click starts the load: click 0 gets "slow" after 150 ms,
        // click 1 "fast" after 20 ms. So "fast" is written first and "slow" ends up on the
        // clipboard. A third click would run past both lists.
        const int i = call++;
        return afterDelay(results[i], delays[i]);
    }, QStringLiteral("Copy"));
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &button, [&] { seen.append(clipboardText()); });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("fast"), QStringLiteral("slow")}));
}

}
