// The command block's text: lines break only at spaces (a word wider than the
// line aside), a copy gives the command's own characters, and the block is as
// high as its lines.
#include "AppView/Screens/Common/CommandTextView.h"
#include "AppView/Screens/Common/IntegrationsCommandBlock.h"
#include "AppView/Utils/IntegrationsText.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

struct CommandCase {
    const char* name;
    QString command;
};

// Only the mode differs between recipes; the model, host and port are fixed so that a failing case
// can be repeated.
IntegrationsText::ClaudeRecipe recipe(const char* mode)
{
    IntegrationsText::ClaudeRecipe settings;
    settings.mode = QString::fromLatin1(mode);
    settings.opusModel = QStringLiteral("qwen3-coder-30b");
    settings.bindHost = QStringLiteral("127.0.0.1");
    settings.port = 8000;
    return settings;
}

// Each case strains the wrapping differently: flags joined by '=' and '-', where a text layout may
// break inside a word; a no-break space, which isSpace() counts as a space; and a run of 160
// letters meant to outgrow a line.
QList<CommandCase> commandCases()
{
    return {
        {"cloud-recipe", IntegrationsText::claudeEnvRecipe(recipe("cloud"), {})},
        {"local-recipe", IntegrationsText::claudeEnvRecipe(recipe("local"), QStringLiteral("vk-2f9c1d7e"))},
        {"equals-flags", QStringLiteral("vorn launch codex --model=qwen3-coder-30b-a3b-instruct --profile=local-fast "
                                        "--config=~/.config/vorn/tool-settings.toml --log-level=debug")},
        {"no-break-space", QStringLiteral("printf '%s\\n' 'two\u00A0words' | tee --append ~/notes/vorn-commands.txt")},
        {"long-word", QStringLiteral("ls -la /opt/vorn/models/") + QString(160, u'x') + QStringLiteral("/weights -h")},
    };
}

// The run of non-blank characters of `text` around `at`.
QString wordAround(const QString& text, qsizetype at)
{
    // Both ends start at `at` and move outwards until a space or the text's edge: in "ls -la" with
    // `at` 4, `from` stops at 3 and `to` at 6, giving "-la".
    qsizetype from = at;
    while (from > 0 && !text.at(from - 1).isSpace())
        --from;
    qsizetype to = at;
    while (to < text.size() && !text.at(to).isSpace())
        ++to;
    return text.mid(from, to - from);
}

// The parameter is the block's width in pixels.
class CommandTextViewTest : public testing::TestWithParam<int> {};

TEST_P(CommandTextViewTest, BreaksOnlyBetweenWordsAndCopiesTheCommandAsItIs)
{
    const int width = GetParam();
    for (const CommandCase& shown : commandCases()) {
        SCOPED_TRACE(shown.name);
        IntegrationsCommandBlock block(shown.command, {}, std::nullopt);
        block.resize(width, block.heightForWidth(width));
        block.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&block));
        // The height is asked for again once the window is exposed, so the checks below measure
        // the block as it is laid out on screen.
        block.resize(width, block.heightForWidth(width));
        QCoreApplication::processEvents();
        CommandTextView* text = block.commandText();
        const QStringList lines = text->shownLines();

        // The loop below depends on this: line lengths add up to positions in the command only if
        // no character is added or lost.
        ASSERT_EQ(lines.join(QString()), shown.command) << "the drawn lines hold every character once";
        const QFontMetrics metrics(text->font());
        qsizetype at = 0;
        // The last line is left out, since it ends with the command and not at a break. `at` is
        // the first character of the next line: after "ls " it is 3, and the space at 2 allows the
        // break.
        for (qsizetype index = 0; index + 1 < lines.size(); ++index) {
            at += lines.at(index).size();
            const bool atSpace = shown.command.at(at - 1).isSpace() || shown.command.at(at).isSpace();
            const QString word = wordAround(shown.command, at);
            EXPECT_TRUE(atSpace || metrics.horizontalAdvance(word) > text->width())
                << "line " << index << " ends inside \"" << word.toStdString() << "\": \""
                << lines.at(index).toStdString() << "\" / \"" << lines.at(index + 1).toStdString() << '"';
        }
        const QSize drawn = text->document()->size().toSize();
        EXPECT_LE(drawn.width(), text->width()) << "a line is wider than the view";
        EXPECT_GE(text->height(), drawn.height()) << "the last line is cut off";
        EXPECT_GE(block.height(), text->geometry().bottom() + 12) << "the block is lower than its text";
        // A shorter command may fit on one line at the larger widths, so wrapping is not demanded
        // of it.
        if (shown.command.size() > 100) {
            EXPECT_GT(lines.size(), 1) << "a long command wraps";
        }

        text->selectAll();
        text->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), shown.command) << "select all and copy";
        // A part of the text, its ends anywhere: a piece of the command, no joiner in it.
        const QString shownText = text->document()->toPlainText();
        QTextCursor part = text->textCursor();
        part.setPosition(5);
        // KeepAnchor holds the start at 5 while the end moves: of 100 shown characters, 5 to 93
        // are selected, which is the 88 that mid() takes below.
        part.setPosition(int(shownText.size()) - 7, QTextCursor::KeepAnchor);
        text->setTextCursor(part);
        text->copy();
        const QString copied = QApplication::clipboard()->text();
        // The document holds word joiners (U+2060) that the command lacks, so they are not
        // counted. Lengths are compared because toPlainText() turns a no-break space into a plain
        // one; the length also catches a copy that is too short, which contains() alone would
        // accept.
        EXPECT_EQ(copied.size(), shownText.mid(5, shownText.size() - 12).remove(QChar(u'\u2060')).size());
        EXPECT_TRUE(shown.command.contains(copied)) << copied.toStdString();
        // Emptied first, so the text read next can only come from the button.
        QApplication::clipboard()->clear();
        QTest::mouseClick(block.copyButton(), Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), shown.command) << "the copy button";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, CommandTextViewTest, testing::Values(220, 340, 480, 700),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

}
