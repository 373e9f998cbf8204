// A command selected with the real pointer (XTest on the test's own X desktop
// with openbox): the X11 primary selection and Ctrl+C both give the command's
// own characters, across the lines it wraps onto, and a double click one whole word.
#include "AppView/Screens/Common/CommandTextView.h"
#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Utils/IntegrationsText.h"

#include "Support/X11/X11Input.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void pointerTo(QPoint global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    QTest::qWait(100);
}

TEST(CommandTextViewX11, APointerSelectionAndCtrlCGiveTheCommandAsItIs)
{
    IntegrationsText::ClaudeRecipe cloud;
    cloud.mode = QStringLiteral("cloud");
    const QString command = IntegrationsText::claudeEnvRecipe(cloud, {});
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* block = new IntegrationsCommandBlock(command, {}, std::nullopt);
    column->addWidget(block);
    column->addStretch(1);
    window.resize(380, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);  // openbox settles the frame
    CommandTextView* text = block->commandText();
    ASSERT_GT(text->shownLines().size(), 2) << "the command wraps in this window";

    QApplication::clipboard()->clear(QClipboard::Selection);
    pointerTo(text->mapToGlobal(QPoint(1, 4)));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    pointerTo(text->mapToGlobal(QPoint(text->width() / 2, text->height() / 2)));
    pointerTo(text->mapToGlobal(QPoint(text->width() - 1, text->height() - 2)));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTest::qWait(200);
    EXPECT_EQ(text->textCursor().selectedText().size(), text->document()->characterCount() - 1)
        << "the drag selected everything";
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), command) << "the X11 primary selection";

    QApplication::clipboard()->clear();
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+c")});
    QTest::qWait(200);
    EXPECT_EQ(QApplication::clipboard()->text(), command) << "Ctrl+C";

    // A double click takes one whole word, its joiners left out.
    const QFontMetrics metrics(text->font());
    pointerTo(text->mapToGlobal(QPoint(metrics.horizontalAdvance(QStringLiteral("env -u ANTH")), metrics.height() / 2)));
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
    QTest::qWait(200);
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("ANTHROPIC_BASE_URL"));
}

}
