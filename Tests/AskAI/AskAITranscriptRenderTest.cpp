/*
 * Draws transcript widgets into pictures, once in the light scheme and once in the dark. Each test
 * gives inBothAppearances() a callback that fills an empty Sheet with widgets; render() then
 * settles the sheet's height and hands it to renderScreen() under the test's name plus the scheme.
 * Turns begin as finished() ones, and a test switches streaming, errors or tools on before it
 * calls display(). Only the last test also asserts on the content, comparing an answer streamed in
 * pieces with the same text set in one go.
 */
#include "AskAI/Views/AskAIAttachmentStrip.h"
#include "AskAI/Views/AskAIMarkdown.h"
#include "AskAI/Views/AskAISuggestionList.h"
#include "AskAI/Views/AskAIThinkingView.h"
#include "AskAI/Views/AskAITurnView.h"

#include "AppView/ScreenRender.h"
#include "Theme/Appearance.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/MarkdownView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The panel's transcript column on the panel's colour, for review.
class Sheet : public QWidget {
public:
    explicit Sheet(int width)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(18);
        // Sized from its height for the width, as the panel sizes its transcript.
        column->setSizeConstraint(QLayout::SetNoConstraint);
        // The width is fixed while the height stays free, so render() can try several heights with
        // the text still wrapping at the same width.
        setFixedWidth(width);
    }
    // The cast holds because the constructor installs a QVBoxLayout. Adding a part also makes it a
    // child of the sheet, so the views the tests create with new are deleted together with the
    // sheet.
    void add(QWidget* part) { static_cast<QVBoxLayout*>(layout())->addWidget(part); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), vornTheme().windowBg);
    }
};

// Makes a stand-alone test image: a diagonal gradient with a white ellipse in the middle, so that
// cropping or stretching of a thumbnail shows in the picture.
AskAIImage picture(QSize size, QColor from, QColor to)
{
    AskAIImage image;
    image.id = QUuid::createUuid();
    // The pixels of a new QImage are uninitialised; the gradient fill below covers the full size
    // and so gives each one a value.
    image.thumbnail = QImage(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image.thumbnail);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(QRect(QPoint(), size), gradient);
    painter.setBrush(Qt::white);
    // The ellipse is inset by 30% on each side and keeps the middle 40%: for 160 by 90 it starts
    // at (48, 27) and measures 64 by 36.
    painter.drawEllipse(QRectF(QPointF(), QSizeF(size)).adjusted(size.width() * 0.3, size.height() * 0.3,
                                                                 -size.width() * 0.3, -size.height() * 0.3));
    return image;
}

// The base for the turns in these tests: a fresh random id, the two texts, and streaming off.
// Other fields keep their defaults, so a test sets what its state needs afterwards, including
// isStreaming for a turn in progress.
AskAIConversation::Turn finished(QString question, QString answer)
{
    AskAIConversation::Turn turn;
    turn.id = QUuid::createUuid();
    turn.question = std::move(question);
    turn.answer = std::move(answer);
    turn.isStreaming = false;
    return turn;
}

// Puts many block kinds into one answer: headings of levels two to four, a table with
// right-aligned number columns, a quote with a link, and a numbered list. The command is one long
// line, to show what a code block does with it, and the blank lines before the closing fence
// belong to the code.
const char* richAnswer =
    "## Comparing the two models\n\nHere is how they stack up on this machine, with `q4_k_m` weights:\n\n"
    "| Model | Size | Tokens/s |\n|---|---:|---:|\n| tiny-1b | 0.8 GB | 142 |\n| mid-8b | 4.9 GB | 38 |\n| large-70b | 40 GB | 4 |\n\n"
    "Load one from the command line:\n\n```bash\nvorn-cli load mid-8b --context 8192 --gpu-layers all --flash-attention on --threads 8\n\n\n```\n\n"
    "> **Note:** larger contexts use more memory; see [the guide](https://example.test/guide).\n\n"
    "### Next steps\n\n1. Pick a model\n2. Ask again\n\n#### A fourth-level heading\n\nThat is all.";

// Finds the height by repetition, since a new height can start layout work that changes the height
// again. It measures once, then resizes and measures four more times. The fixed count ends the
// loop even if the height never settles; the last measure is the one rendered.
void render(QWidget& widget, const char* name)
{
    // Heights settle once every block has been laid out at its real width.
    const auto measure = [&widget] {
        // QWidget answers -1 here when its layout has no height that depends on the width; the
        // layout's size hint is used then.
        const int forWidth = widget.heightForWidth(widget.width());
        return forWidth > 0 ? forWidth : widget.layout()->sizeHint().height();
    };
    int height = measure();
    for (int pass = 0; pass < 4; ++pass) {
        widget.resize(widget.width(), height);
        widget.layout()->activate();
        // Runs the layout requests and other work posted by the resize before the next measure.
        QCoreApplication::processEvents();
        // Nested layouts cache their sizes. Without dropping those caches, the next measure could
        // repeat the height from before the blocks were laid out.
        for (QLayout* layout : widget.findChildren<QLayout*>())
            layout->invalidate();
        height = measure();
    }
    renderScreen(widget, QSize(widget.width(), height), QString::fromUtf8(name));
}

// Calls build twice, each time with a new sheet, so a callback must create its widgets inside
// itself and keep none between calls.
template <typename Build>
void inBothAppearances(const char* name, Build build)
{
    for (const auto scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        // Declared before the sheet, so it exists before any widget is built and outlives them
        // all.
        Appearance look(scheme, false);
        Sheet sheet(660);
        build(sheet);
        // "askai-turn-answer" becomes "askai-turn-answer-light", then "askai-turn-answer-dark".
        // The temporary byte array behind constData() lives until the render() call has returned.
        render(sheet, QStringLiteral("%1-%2")
                          .arg(QString::fromUtf8(name), scheme == Appearance::Scheme::dark ? QStringLiteral("dark")
                                                                                          : QStringLiteral("light"))
                          .toUtf8()
                          .constData());
    }
}

}

TEST(AskAITranscriptRender, AnswerWithTableCodeAndQuote)
{
    inBothAppearances("askai-turn-answer", [](Sheet& sheet) {
        auto* view = new AskAITurnView;
        AskAIConversation::Turn turn = finished(QStringLiteral("Which model should I use for quick questions on this laptop?"),
                                                QString::fromUtf8(richAnswer));
        // One landscape and one portrait image, so both shapes appear side by side above the same
        // answer.
        turn.images = {picture({160, 90}, QColor(40, 90, 200), QColor(120, 200, 255)),
                       picture({90, 160}, QColor(200, 80, 40), QColor(255, 200, 90))};
        // The second argument asks for the note that the answer was copied.
        view->display(turn, true);
        sheet.add(view);
    });
}

// The indentation carries the structure: three spaces keep a fence inside a numbered item, two
// inside a bullet, and "> " inside the quote. One fence names no language, so that case is drawn
// too.
const char* listAnswer =
    "To set it up:\n\n1. Install the tools:\n\n   ```bash\n   sudo apt install build-essential cmake ninja-build pkg-config libssl-dev\n   ```\n\n"
    "2. Build it, then run the tests:\n\n   ```\n   cmake -S . -B build\n   ctest --test-dir build\n   ```\n\n   Both should pass.\n"
    "3. Done.\n\n- A bullet with code:\n  ```python\n  print(\"hi\")\n  ```\n  - and a nested item\n\n"
    "> Quoted, with code:\n>\n> ```json\n> {\"ok\": true}\n> ```\n";

TEST(AskAITranscriptRender, AnswerWithCodeInsideLists)
{
    inBothAppearances("askai-turn-nested-code", [](Sheet& sheet) {
        // Shown, as in the panel: each code block measures its code at the width it gets.
        sheet.show();
        auto* view = new AskAITurnView;
        view->display(finished(QStringLiteral("How do I build it?"), QString::fromUtf8(listAnswer)), true);
        sheet.add(view);
        // Still streaming, the fence in the item not closed yet.
        auto* streaming = new AskAITurnView;
        AskAIConversation::Turn growing = finished(QStringLiteral("And to install?"),
                                                   QStringLiteral("1. Install it:\n\n   ```sh\n   sudo make install\n   ldcon"));
        // finished() switched streaming off; it has to be on again before display() for the
        // half-written code to be drawn as an answer in progress.
        growing.isStreaming = true;
        streaming->display(growing);
        sheet.add(streaming);
    });
}

// Stacks six views in one sheet, each in another state, so that their spacing and progress signs
// can be compared in a single picture.
TEST(AskAITranscriptRender, ReasoningToolsErrorAndStates)
{
    inBothAppearances("askai-turn-states", [](Sheet& sheet) {
        // Streaming with tools: one done, one failed with a long query, one running.
        auto* tools = new AskAITurnView;
        AskAIConversation::Turn working = finished(QStringLiteral("What changed in the latest release?"), {});
        working.isStreaming = true;
        working.reasoning = QStringLiteral("The user asks about the release. I should search first.");
        // The two flags are running, then failed: false and false is a tool that is done, false
        // and true one that failed, true and false one still at work.
        working.activities = {
            {AskAIToolActivity::Kind::search, QStringLiteral("vorn latest release notes"), false, false},
            {AskAIToolActivity::Kind::search,
             QStringLiteral("a very long query about the release notes of every version since the first one and more words"),
             false, true},
            {AskAIToolActivity::Kind::read, QStringLiteral("example.test"), true, false},
        };
        tools->display(working);
        sheet.add(tools);

        // Reasoning expanded under a finished, stopped answer.
        auto* reasoning = new AskAITurnView;
        AskAIConversation::Turn stopped = finished(QStringLiteral("Explain the difference briefly."),
                                                   QStringLiteral("The short version: one is **faster**, the other"));
        stopped.reasoning = QStringLiteral("Keep it short. Mention speed first, then memory, then quality. "
                                           "The user wants a brief answer, so two sentences at most.");
        stopped.wasStopped = true;
        reasoning->display(stopped);
        // A section starts folded, so it is opened here to get the reasoning text into the
        // picture.
        reasoning->thinkingView()->setExpanded(true);
        sheet.add(reasoning);

        // Thinking, collapsed, still streaming.
        auto* thinking = new AskAITurnView;
        AskAIConversation::Turn reasoningNow = finished(QStringLiteral("And the memory use?"), {});
        reasoningNow.isStreaming = true;
        reasoningNow.reasoning = QStringLiteral("Memory depends on the context length.");
        thinking->display(reasoningNow);
        sheet.add(thinking);

        // Waiting for the screenshot answer.
        auto* asking = new AskAITurnView;
        AskAIConversation::Turn screen = finished(QStringLiteral("What does the page on my screen say?"), {});
        screen.isStreaming = true;
        screen.activities = {{AskAIToolActivity::Kind::read, QStringLiteral("example.test"), false, false},
                             {AskAIToolActivity::Kind::screen, {}, true, false}};
        // The third argument shows the screenshot question. The screen tool stays marked as
        // running, with no detail, while the question is open.
        asking->display(screen, false, true);
        sheet.add(asking);

        // Nothing yet: the small spinner.
        auto* waiting = new AskAITurnView;
        AskAIConversation::Turn nothing = finished(QStringLiteral("Hello?"), {});
        nothing.isStreaming = true;
        waiting->display(nothing);
        sheet.add(waiting);

        // A failure with a long message after part of an answer.
        auto* failed = new AskAITurnView;
        // Six lines of question, two more than the view keeps, so the cut is visible.
        AskAIConversation::Turn broken = finished(
            QStringLiteral("Line one of a long question\nline two\nline three\nline four\nline five\nline six"),
            QStringLiteral("Searching gave this much before the failure."));
        broken.error = QStringLiteral(
            "The server closed the connection while the answer was streaming. It may have run out of memory loading the "
            "model, or the model crashed. Check the server log for details, free some memory, and then try again. "
            "If it keeps happening, choose a smaller model or a shorter context in the model's settings.");
        failed->display(broken);
        sheet.add(failed);
    });
}

TEST(AskAITranscriptRender, AttachmentStripAndSuggestions)
{
    inBothAppearances("askai-strip-suggestions", [](Sheet& sheet) {
        auto* strip = new AskAIAttachmentStrip;
        strip->setImages({picture({160, 120}, QColor(30, 130, 90), QColor(160, 230, 180)),
                          picture({90, 160}, QColor(200, 80, 40), QColor(255, 200, 90)),
                          picture({160, 160}, QColor(90, 60, 180), QColor(220, 160, 255)),
                          picture({160, 60}, QColor(20, 20, 20), QColor(160, 160, 160))});
        sheet.add(strip);
        auto* list = new AskAISuggestionList;
        QList<AskAIPreset> presets;
        // Each row is command, model, system prompt. The second has a very long model name and a
        // prompt that opens with blank lines and spaces, the awkward input for a one-line preview.
        const char* rows[][3] = {
            {"code", "qwen2.5-coder-7b-instruct", "You are a careful senior engineer. Answer with code first."},
            {"translate", "organisation/very-long-model-identifier-with-many-parts-q4_k_m-gguf",
             "\n\n  Translate the text into plain English, keeping names and numbers."},
            {"summary", "llama-3.2-3b", "Summarise in three bullet points."},
        };
        for (const auto& row : rows) {
            AskAIPreset preset;
            preset.command = QString::fromUtf8(row[0]);
            preset.model = QString::fromUtf8(row[1]);
            preset.systemPrompt = QString::fromUtf8(row[2]);
            presets << preset;
        }
        list->setSuggestions(presets, 1);
        sheet.add(list);
    });
}

namespace {

// As the echo model trickles an answer: a few characters at a time, each shown.
void streamInSmallPieces(AskAITurnView& view, const QString& question, const QString& answer)
{
    // One turn object serves the whole run, so the id stays the same and the view sees a single
    // answer growing.
    AskAIConversation::Turn turn = finished(question, {});
    turn.isStreaming = true;
    // left() stops at the end of the text, so the last piece may be shorter: ten characters are
    // shown as 3, 6, 9 and then 10. An empty answer skips the loop and gets only the final
    // display.
    for (qsizetype at = 0; at < answer.size(); at += 3) {
        turn.answer = answer.left(at + 3);
        view.display(turn);
        // Lets work posted by this piece run while the text is still partial; otherwise the pieces
        // could be handled together at the end.
        QCoreApplication::processEvents();
    }
    turn.isStreaming = false;
    view.display(turn, true);
}

}

TEST(AskAITranscriptRender, AnAnswerStreamedInSmallPiecesUnderASetextHeading)
{
    inBothAppearances("askai-turn-streamed-setext", [](Sheet& sheet) {
        sheet.show();
        auto* view = new AskAITurnView;
        sheet.add(view);
        // In Markdown a line of dashes turns the paragraph above it into a heading. The second
        // piece shows "Summar" as a paragraph, while the third ends in "Summary" and one dash, so
        // a block that is already on screen changes its kind.
        const QString answer = QStringLiteral("Summary\n---\nThe build passed and all tests ran green.\n\n"
                                              "Details follow here.\n\nEnd of the report.");
        streamInSmallPieces(*view, QStringLiteral("How did the build go?"), answer);
    });
}

TEST(AskAITranscriptRender, AnAnswerStreamedInSmallPiecesFromADefinitionWithAnIndentedTable)
{
    inBothAppearances("askai-turn-streamed-definition", [](Sheet& sheet) {
        sheet.show();
        auto* view = new AskAITurnView;
        sheet.add(view);
        // What a model may begin with: a definition, then a table whose header
        // row is indented, and lines ended by lone carriage returns.
        const QString answer = QStringLiteral("[guide]: https://example.test/guide\n\nSee [the guide][guide].\n\n"
                                              "Sizes:\n    Model | Size\n--- | ---\nmid-8b | 4.9 GB\n\n"
                                              "# Setup\r## Steps\r\rRun it.\n");
        streamInSmallPieces(*view, QStringLiteral("Where is the guide?"), answer);
        auto* shown = view->findChild<MarkdownView*>();
        // A failed assertion leaves only this lambda; the sheet is still rendered afterwards.
        ASSERT_TRUE(shown);
        // The view builds its blocks through the event loop, so its text is compared only once
        // that has ended.
        while (shown->isBuilding())
            QCoreApplication::processEvents();
        MarkdownView whole(AskAIMarkdown::answerTheme());
        whole.setMarkdown(answer);
        EXPECT_EQ(shown->plainText().toStdString(), whole.plainText().toStdString());
        // The link paragraph, "Sizes:", the table, two headings and the last line; the definition
        // adds no block.
        EXPECT_EQ(shown->blockCount(), 6);
    });
}
