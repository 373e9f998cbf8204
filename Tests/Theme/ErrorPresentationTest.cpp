// How errors and other outside texts reach the user: in view, as plain text,
// with their breaks; what a destructive question defaults to; what a copied
// secret tells clipboard managers; and that secondary notes stay readable.
#include "Appearance.h"

#include "AppView/Screens/Common/CapsuleText.h"
#include "AppView/Screens/Logs/LogRowDelegate.h"
#include "AppView/SidebarRow.h"
#include "Shared/ClipboardText.h"
#include "Theme/Components/CopyIconButton.h"
#include "Theme/Components/DestructiveConfirmation.h"
#include "Theme/Components/FooterBar.h"
#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/Components/PlainTextBox.h"
#include "Theme/Components/StatusPill.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNTheme.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void settle()
{
    // One pass may post further events, such as a layout followed by a resize, so several passes
    // run.
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
}

// ---- contrast

double luminance(const QColor& c)
{
    // Undoes the sRGB curve so that the channels can be weighted as light, as WCAG's relative
    // luminance does: 0.5 becomes about 0.214. The weights sum to 1, so black gives 0 and white 1.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor composite(const QColor& top, const QColor& under)
{
    // Ordinary alpha blending: black at alpha 0.6 over white gives 1 * (1 - 0.6) = 0.4 in each
    // channel. The result is opaque whatever the alpha of under, so under has to be opaque itself.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)), float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

double contrastOn(const QColor& text, const QColor& background)
{
    // The text is blended first, since theme colours may be translucent and it is the visible
    // colour that counts. Dividing the lighter by the darker makes the order irrelevant: black on
    // white and white on black both give 1.05 / 0.05 = 21, and equal colours give 1.
    const double a = luminance(composite(text, background)), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette desktopPalette(QColor window, QColor text)
{
    QPalette p = Appearance::lightPalette();
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    return p;
}

struct PaletteCase {
    // Becomes the last part of the test's name, so it has to be unique in its list and made of
    // letters, digits or underscores.
    const char* name;
    QPalette palette;
};

class SecondaryTextContrast : public testing::TestWithParam<PaletteCase> {};

TEST_P(SecondaryTextContrast, NotesReadAtFourAndAHalfToOneOnWindowAndGroup)
{
    const SystemColors system = SystemColors::fromPalette(GetParam().palette);
    // The scheme comes from the palette itself, so that a dark desktop is resolved with the dark
    // theme.
    const ColorScheme scheme = SystemColors::paletteIsDark(GetParam().palette) ? ColorScheme::dark : ColorScheme::light;
    for (const bool enhanced : {false, true}) {
        const VORNTheme t = VORNTheme::resolved(scheme, enhanced, system);
        // The group's fill can be translucent, so it is flattened onto the window first;
        // contrastOn needs the colour that is really behind the text.
        const QColor group = composite(t.groupBg, t.windowBg);
        for (const QColor& background : {t.windowBg, group}) {
            EXPECT_GE(contrastOn(t.textSecondary, background), 4.5) << enhanced;
            EXPECT_GE(contrastOn(t.textTertiary, background), 4.5) << enhanced;
            // The warning boxes ("Skipped on this machine"); the enhanced red is a fixed colour of its own.
            if (!enhanced) {
                EXPECT_GE(contrastOn(t.warningText, composite(t.warningBg, background)), 4.5);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, SecondaryTextContrast,
    testing::Values(PaletteCase {"testLight", Appearance::lightPalette()},
                    PaletteCase {"testDark", Appearance::darkPalette()},
                    PaletteCase {"breezeLight", desktopPalette(QColor(239, 240, 241), QColor(35, 38, 41))},
                    PaletteCase {"breezeDark", desktopPalette(QColor(32, 35, 38), QColor(252, 252, 252))},
                    PaletteCase {"adwaitaLight", desktopPalette(QColor(246, 245, 244), QColor(46, 52, 54))},
                    PaletteCase {"fusionLight", desktopPalette(QColor(239, 239, 239), QColor(0, 0, 0))}),
    [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

QPalette withHighlight(QPalette palette, QColor highlight)
{
    palette.setColor(QPalette::Highlight, highlight);
    return palette;
}

// Coloured labels: the status pills' words on their tinted capsules, and the
// accent as the selected sidebar row's title on its tint.
class ColouredLabelContrast : public testing::TestWithParam<PaletteCase> {};

TEST_P(ColouredLabelContrast, PillWordsAndTheSelectedRowReadAtFourAndAHalfToOne)
{
    const SystemColors system = SystemColors::fromPalette(GetParam().palette);
    const ColorScheme scheme = SystemColors::paletteIsDark(GetParam().palette) ? ColorScheme::dark : ColorScheme::light;
    const VORNTheme t = VORNTheme::resolved(scheme, false, system);
    using Status = StatusPill::Status;
    const Status pills[] = {Status::running(), Status::starting(), Status::stopping(), Status::stopped(), Status::error(),
                            Status::custom(QColor(0xF5, 0xB7, 0x00), QStringLiteral("Update available"), true)};
    const QColor group = composite(t.groupBg, t.windowBg);
    for (const Status& pill : pills) {
        const StatusPill::Look look = StatusPill::lookFor(pill, t);
        // The capsule's tint is blended onto the window and onto the group in turn, since the
        // contrast has to hold whichever of them lies behind the pill.
        for (const QColor& background : {t.windowBg, group})
            EXPECT_GE(contrastOn(look.text, composite(look.bg, background)), 4.5) << look.label.toStdString();
    }
    EXPECT_GE(contrastOn(SidebarRow::selectedInk(t), composite(t.accentSoft, t.windowBg)), 4.5) << "selected row";
}

// The chips (task states, upload flags, the custom mirror, the model card's
// tags) and every coloured text of the log pane (its header, cells, level
// and count badges, memory figures), each on what it is drawn on.
TEST_P(ColouredLabelContrast, ChipsAndLogPaneTextsReadAtFourAndAHalfToOne)
{
    const SystemColors system = SystemColors::fromPalette(GetParam().palette);
    const ColorScheme scheme = SystemColors::paletteIsDark(GetParam().palette) ? ColorScheme::dark : ColorScheme::light;
    const VORNTheme t = VORNTheme::resolved(scheme, false, system);
    const QMargins padding(6, 1, 6, 1);
    // The looks refer to theme members by pointer, so no colour is fixed here; fill(t) and inkOf
    // take it from the theme under test.
    const struct {
        const char* name;
        CapsuleText::Look look;
    } chips[] = {
        {"pending, cancelled", CapsuleText::tinted(&VORNTheme::textTertiary, padding)},
        {"loading, quantizing, uploading, custom mirror", CapsuleText::tinted(&VORNTheme::blueDot, padding)},
        {"completed, acceleration flag", CapsuleText::tinted(&VORNTheme::greenDot, padding)},
        {"failed", CapsuleText::tinted(&VORNTheme::redDot, padding)},
        {"accent tag", CapsuleText::tinted(&VORNTheme::accent, padding, true)},
        {"plain tag", CapsuleText::plain(&VORNTheme::textSecondary, padding)},
        {"hub tag", CapsuleText::plain(&VORNTheme::text, padding)},
    };
    const QColor group = composite(t.groupBg, t.windowBg);
    for (const auto& chip : chips) {
        for (const QColor& background : {t.windowBg, group})
            EXPECT_GE(contrastOn(CapsuleText::inkOf(chip.look, t), composite(chip.look.fill(t), background)), 4.5)
                << chip.name;
    }

    struct Cell {
        std::string name;
        QColor text;
        // Painted in this order, the first lowest, on top of the log pane's codeBg.
        QList<QColor> layers;
    };
    std::vector<Cell> cells {
        {"header, time", t.textTertiary, {}},
        {"module", t.textSecondary, {}},
        {"selected time", t.textTertiary, {t.selBg}},
        {"selected module", t.textSecondary, {t.selBg}},
        {"lines badge", t.textTertiary, {t.controlBg}},
        {"memory figure name", t.textTertiary, {t.controlBg}},
    };
    const QColor orange = SystemColors::named(SystemColors::Named::orange, t.isDark);
    cells.push_back({"repeats badge", orange, {withOpacity(orange, 0.16)}});
    // Order matters: the row's selection lies below and the badge's 16 percent orange above it.
    // The orange is blended with the already selected row, so the same badge has another
    // background here than in the line before.
    cells.push_back({"selected repeats badge", orange, {t.selBg, withOpacity(orange, 0.16)}});
    // nullopt stands for a line without a level, which gets a tint and a badge like the rest.
    std::vector<std::optional<LogLevel>> levels {std::nullopt};
    levels.insert(levels.end(), LogLevels::allCases.begin(), LogLevels::allCases.end());
    for (const std::optional<LogLevel>& level : levels) {
        const QColor tint = logLevelTint(level, t);
        const std::string name = level ? LogLevels::rawValue(*level).toStdString() : std::string("-");
        cells.push_back({name + " badge", tint, {withOpacity(tint, 0.14)}});
        cells.push_back({"selected " + name + " badge", tint, {t.selBg, withOpacity(tint, 0.14)}});
    }
    for (const Cell& cell : cells) {
        for (QColor background : {t.windowBg, group}) {
            // Builds the colour behind the text from the bottom up. For a selected badge: window
            // or group, then codeBg, then selBg, then the tint, each blended onto the result so
            // far. The loop variable is a copy because it is overwritten here.
            background = composite(t.codeBg, background);
            for (const QColor& layer : cell.layers)
                background = composite(layer, background);
            // The colour measured is what logPaneInk makes of the cell's colour, not the raw one.
            // It gets the same layers as the background above, so a layer left out of a cell would
            // falsify both.
            EXPECT_GE(contrastOn(logPaneInk(cell.text, cell.layers, t), background), 4.5) << cell.name;
        }
    }
}

// Both tests of this fixture run with all six palettes, so twelve tests come from here.
INSTANTIATE_TEST_SUITE_P(
    Desktops, ColouredLabelContrast,
    testing::Values(PaletteCase {"testLight", Appearance::lightPalette()},
                    PaletteCase {"testDark", Appearance::darkPalette()},
                    PaletteCase {"darkWithDarkHighlight", withHighlight(Appearance::darkPalette(), QColor(0x1D, 0x2B, 0x5C))},
                    PaletteCase {"lightWithPaleHighlight", withHighlight(Appearance::lightPalette(), QColor(0xA8, 0xC8, 0xF0))},
                    PaletteCase {"adwaitaLight", desktopPalette(QColor(246, 245, 244), QColor(46, 52, 54))},
                    PaletteCase {"fusionLight", desktopPalette(QColor(239, 239, 239), QColor(0, 0, 0))}),
    [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

TEST(SecondaryTextContrast, NotesStayBelowTheMainText)
{
    const VORNTheme t = VORNTheme::light(SystemColors::fromPalette(Appearance::lightPalette()));
    // Comparing alphas ranks the texts only as long as they share a base colour. The secondary
    // text must be strictly fainter than the main text; the tertiary may equal the secondary.
    EXPECT_LT(t.textSecondary.alphaF(), t.text.alphaF());
    EXPECT_LE(t.textTertiary.alphaF(), t.textSecondary.alphaF());
}

// ---- plain text and breaks

TEST(PlainText, JoinedTextsKeepTheirBreak)
{
    ThemeText text(QStringLiteral("until you select another engine.\nScanned PDFs will fail."), QFont(),
                   themeColor(&VORNTheme::text));
    // Wide enough for both on one line: the break still makes two.
    const QFontMetrics metrics(text.font());
    // Two lines take two line spacings less the leading below the last one. With a font height of
    // 16 and a leading of 2 that is 2 * 18 - 2 = 34; a single line would be 16.
    EXPECT_EQ(text.heightForWidth(2000), 2 * metrics.lineSpacing() - metrics.leading());
}

TEST(PlainText, ToolTipsShowMarkupAsItStands)
{
    const QString reply = QStringLiteral("<h1>Boom</h1><img src=\"/etc/x.png\">\nsecond line");
    const QString tip = plainToolTip(reply);
    EXPECT_TRUE(Qt::mightBeRichText(tip));  // so Qt reads the escapes, not the reply's tags
    EXPECT_FALSE(tip.contains(QStringLiteral("<h1>")));
    // The tag's brackets are escaped and so shown as text, while the line break turns into a tag
    // of its own.
    EXPECT_TRUE(tip.contains(QStringLiteral("&lt;h1&gt;Boom")));
    EXPECT_TRUE(tip.contains(QStringLiteral("<br")));
    // An empty text has to stay empty, because Qt shows a tool tip for one that is not; text
    // without markup or breaks comes back as it was.
    EXPECT_TRUE(plainToolTip(QString()).isEmpty());
    EXPECT_EQ(plainToolTip(QStringLiteral("qwen-7b 4-bit")), QStringLiteral("qwen-7b 4-bit"));
}

TEST(PlainText, MessageBoxesNeverReadMarkup)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vorn"), QStringLiteral("Delete <b>model</b>?"));
    box.setInformativeText(QStringLiteral("<h1 style='color:red'>HTTP 500</h1><img src='/tmp/x.png'>"));
    showAsPlainText(box);
    int texts = 0;
    for (QLabel* label : box.findChildren<QLabel*>()) {
        // A box may also hold labels without text, such as the one for its icon, and those have no
        // format to check.
        if (label->text().isEmpty())
            continue;
        ++texts;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // Exactly the question and the informative text. Without this count the loop would also pass
    // if it found no labels at all.
    EXPECT_EQ(texts, 2);
}

// ---- errors in view

TEST(ErrorsInView, ABannerLeadsWithTheServerReasonAndKeepsTheWholeReply)
{
    const QString reply = QStringLiteral(R"(HTTP 409: {"detail": "A profile named fast already exists"})");
    MessageBanner banner(reply, std::nullopt);
    ASSERT_EQ(banner.boxes().size(), 1);
    QWidget* box = banner.boxes().first();
    EXPECT_EQ(box->findChild<ThemeText*>(QStringLiteral("messageText"))->text(),
              QStringLiteral("A profile named fast already exists"));
    // The box shows the detail alone, so the tool tip is where the status and the raw reply can
    // still be read.
    EXPECT_TRUE(box->toolTip().contains(QStringLiteral("HTTP 409: {\"detail\": \"A profile named fast")));

    FooterBar footer(std::nullopt, reply, {});
    EXPECT_EQ(footer.errorText()->text(), QStringLiteral("A profile named fast already exists"));
    EXPECT_EQ(footer.fullError(), reply);
}

// A screen frame in miniature: a pinned banner above a long scrolling page
// whose footer, 2000 points down, carries the error.
struct Frame {
    Frame()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(banner);
        column->addWidget(scroller, 1);
        auto* page = new QWidget;
        pageColumn = new QVBoxLayout(page);
        auto* filler = new QWidget;
        filler->setFixedHeight(2000);
        pageColumn->addWidget(filler);
        scroller->setWidget(page);
        scroller->setWidgetResizable(true);
        window.resize(600, 400);
        window.show();
        settle();
    }
    FooterBar* putFooter(const std::optional<QString>& error)
    {
        // The old footer goes first; on the first call it is null, which delete allows. No events
        // are processed between the two, which matters to the dismissal test: an error that is
        // rebuilt at once must not count as gone.
        delete footer;
        footer = new FooterBar(std::nullopt, error, {new VORNButton(QStringLiteral("Apply"), {}, [] {})});
        pageColumn->addWidget(footer);
        settle();
        // Callers may use the returned pointer until the next call deletes the footer.
        return footer;
    }
    // Whether the widget's area is inside the window's visible area.
    bool inView(QWidget* widget) const
    {
        if (!widget->isVisible())
            return false;
        // Both areas are put into window coordinates before they are compared. A widget inside the
        // scroller is measured against the viewport, since scrolling can move it out of sight
        // while it still counts as visible to Qt. With the page at its top, the footer maps to y
        // 2000 or more and misses a window 400 high.
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        QRect visible = window.rect();
        if (scroller->isAncestorOf(widget))
            visible = QRect(scroller->viewport()->mapTo(&window, QPoint(0, 0)), scroller->viewport()->size());
        // An overlap of one pixel is enough, so partly visible counts as in view.
        return visible.intersects(area);
    }

    // The layout and the scroller in the constructor make window the owner of the widgets below,
    // so the struct deletes none of them itself at the end.
    QWidget window;
    PinnedBanner* banner = new PinnedBanner;
    QScrollArea* scroller = new QScrollArea;
    QVBoxLayout* pageColumn = nullptr;
    FooterBar* footer = nullptr;
};

TEST(ErrorsInView, AFooterErrorFarBelowIsShownAtTheTopWhileTheUserIsAtTheTop)
{
    Frame frame;
    const QString reply = QStringLiteral(R"(HTTP 400: {"detail": "Memory Limit must be a number of gigabytes"})");
    FooterBar* footer = frame.putFooter(reply);
    EXPECT_FALSE(footer->errorText()->isVisible());  // not twice
    EXPECT_EQ(frame.banner->shownErrors(), QStringList {reply});
    ASSERT_TRUE(frame.inView(frame.banner));
    auto* text = frame.banner->findChild<ThemeText*>(QStringLiteral("messageText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Memory Limit must be a number of gigabytes"));
    EXPECT_TRUE(frame.inView(text));

    // Scrolled to the footer, the error is still in view (at the top).
    frame.scroller->verticalScrollBar()->setValue(frame.scroller->verticalScrollBar()->maximum());
    settle();
    EXPECT_TRUE(frame.inView(frame.banner));

    // The action succeeds: the footer comes back without an error and the banner empties.
    frame.putFooter(std::nullopt);
    EXPECT_TRUE(frame.banner->shownErrors().isEmpty());
    EXPECT_FALSE(frame.banner->isVisible());
}

TEST(ErrorsInView, ADismissedErrorStaysAwayUntilItIsPostedAnew)
{
    Frame frame;
    const QString refused = QStringLiteral("Port must be a number between 1 and 65535.");
    frame.putFooter(refused);
    auto* dismiss = frame.banner->findChild<VORNButton*>(QStringLiteral("messageDismiss"));
    ASSERT_NE(dismiss, nullptr);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    settle();
    EXPECT_TRUE(frame.banner->shownErrors().isEmpty());

    // The screen rebuilds its footer with the same error: still dismissed.
    frame.putFooter(refused);
    EXPECT_TRUE(frame.banner->shownErrors().isEmpty());

    // The error went (the value was corrected) and comes again: shown again.
    frame.putFooter(std::nullopt);
    // The footer without an error, settled in between, is what makes the banner forget the
    // dismissal; without that step the text would stay hidden.
    frame.putFooter(refused);
    EXPECT_EQ(frame.banner->shownErrors(), QStringList {refused});
}

TEST(ErrorsInView, ABannerWithoutAFrameShowsItsOwnMessages)
{
    QWidget sheet;
    auto* column = new QVBoxLayout(&sheet);
    auto* banner = new MessageBanner(QStringLiteral("Upload failed: quota"), std::nullopt);
    column->addWidget(banner);
    sheet.show();
    settle();
    EXPECT_EQ(banner->boxes().size(), 1);

    // Inside a frame the same banner hands its messages to the pinned one.
    Frame frame;
    auto* inner = new MessageBanner(QStringLiteral("Upload failed: quota"), QStringLiteral("Saved"));
    frame.pageColumn->insertWidget(0, inner);
    settle();
    EXPECT_TRUE(inner->boxes().isEmpty());
    EXPECT_EQ(frame.banner->shownErrors(), QStringList {QStringLiteral("Upload failed: quota")});
    EXPECT_EQ(frame.banner->shownSuccesses(), QStringList {QStringLiteral("Saved")});
}

// ---- destructive confirmations

struct Answer {
    // Set as soon as the callback runs, so that a refused question can be told from one that was
    // never answered.
    bool heard = false;
    bool confirmed = false;
};

QMessageBox* ask(QWidget* over, Answer& answer)
{
    const DestructiveConfirmation question {QStringLiteral("Delete <i>qwen</i> from disk?"),
                                            QStringLiteral("The files are removed."), QStringLiteral("Delete qwen"),
                                            {}};
    // The callback fills the caller's answer through a reference. Callers keep the returned box in
    // a QPointer, which turns null if the box is deleted after closing.
    return question.open(over, [&answer](bool confirmed) { answer = {true, confirmed}; });
}

TEST(DestructiveConfirmation, CancelIsTheDefaultAndTheEscapeButton)
{
    QWidget window;
    window.show();
    Answer answer;
    QPointer<QMessageBox> box = ask(&window, answer);
    ASSERT_TRUE(box);
    QPushButton* action = DestructiveConfirmation::actionButton(box);
    QPushButton* cancel = DestructiveConfirmation::cancelButton(box);
    ASSERT_TRUE(action && cancel);
    EXPECT_EQ(box->buttonRole(action), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->buttonRole(cancel), QMessageBox::RejectRole);
    EXPECT_EQ(box->defaultButton(), cancel);
    EXPECT_EQ(box->escapeButton(), cancel);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

TEST(DestructiveConfirmation, EnterAndEscapeKeepWhatWouldBeDestroyed)
{
    // Both Enter keys and Escape have to end in an answer of false. A box that simply closed
    // without calling back would leave heard false and fail too.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QWidget window;
        window.show();
        Answer answer;
        QPointer<QMessageBox> box = ask(&window, answer);
        settle();
        QTest::keyClick(box, key);
        settle();
        EXPECT_TRUE(answer.heard) << key;
        EXPECT_FALSE(answer.confirmed) << key;
    }
    QWidget window;
    window.show();
    Answer answer;
    QPointer<QMessageBox> box = ask(&window, answer);
    // The counterpart to the keys: clicking the action has to give true, which shows that the
    // false answers above are not just what the callback gets in every case.
    DestructiveConfirmation::actionButton(box)->click();
    settle();
    EXPECT_TRUE(answer.heard && answer.confirmed);
}

// ---- secrets on the clipboard

TEST(SecretClipboard, SecretsCarryTheHintAndPlainTextsDoNot)
{
    copyToClipboard(QStringLiteral("sk-secret"), ClipboardText::secret);
    // The pointer belongs to the clipboard and is good until the next copy, so it is fetched anew
    // after the plain text is copied.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), QStringLiteral("sk-secret"));
    EXPECT_EQ(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArrayLiteral("secret"));

    copyToClipboard(QStringLiteral("qwen-7b"), ClipboardText::plain);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("x-kde-passwordManagerHint")));

    CopyIconButton button(QStringLiteral("sub-key-1"), {}, QStringLiteral("Copy"));
    // The plain copy before left no hint on the clipboard, so the hint found after this click must
    // come from the button, and setSecret is what asks for it.
    button.setSecret(true);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")),
              QByteArrayLiteral("secret"));
}

}
