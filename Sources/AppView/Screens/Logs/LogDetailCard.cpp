#include "AppView/Screens/Logs/LogDetailCard.h"

#include "Widgets/ThinScrollBars.h"

#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/Screens/Logs/LogRowDelegate.h"
#include "AppView/Screens/Logs/ScrollEdgeFade.h"
#include "AppView/Utils/LogRecords/LogParser.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int padding = 10;
constexpr int spacing = 8;
constexpr int leastMessageHeight = 40;
constexpr int maximumTimesHeight = 96;
constexpr int messageInset = 6;
constexpr int cardInset = 1;

QString css(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

QLabel* label(const QFont& font)
{
    auto* text = new QLabel;
    text->setFont(font);
    text->setTextFormat(Qt::PlainText);
    return text;
}

// Without a document margin: the message's inset is the view's padding, so
// the view is a whole number of lines high at every scroll, not only at the top.
QPlainTextEdit* readOnlyText(const QFont& font)
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setFont(font);
    view->setFrameShape(QFrame::NoFrame);
    view->setUndoRedoEnabled(false);
    view->document()->setDocumentMargin(0);
    // It wraps at its width: nothing to scroll to sideways.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

// The height of one line as the view lays it out.
qreal lineHeight(const QPlainTextEdit* view)
{
    const QTextBlock first = view->document()->firstBlock();
    view->document()->documentLayout()->blockBoundingRect(first);
    if (first.layout() && first.layout()->lineCount() > 0)
        return first.layout()->lineAt(0).height();
    return QFontMetricsF(view->font()).height();
}

// The height that shows `lines` whole lines inside an `inset` all round. The
// view counts a line as shown only with a pixel to spare below it.
int heightOfLines(const QPlainTextEdit* view, int lines, int inset)
{
    return 2 * inset + qCeil(lines * lineHeight(view)) + 1;
}

// The fewest whole lines at least `height` high.
int linesReaching(const QPlainTextEdit* view, int height, int inset)
{
    return int(std::ceil((height - 2 * inset - 1) / lineHeight(view)));
}

// The most whole lines that fit in `room`, never fewer than `least` or one.
int linesIn(const QPlainTextEdit* view, int room, int inset, int least = 1)
{
    const int fit = int(std::floor((room - 2 * inset - 1) / lineHeight(view)));
    return std::max({1, least, fit});
}

QWidget* chip(const QString& name, const QString& value)
{
    const VORNTheme& theme = vornTheme();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("memoryChip"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#memoryChip { background: %1; border-radius: 5px; }").arg(css(theme.controlBg)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(4, 0, 4, 0);
    line->setSpacing(3);
    // The chip lies on the card, itself a group.
    const auto onChip = [&theme](const QColor& text) { return css(theme.readableOn(text, {theme.groupBg, theme.controlBg})); };
    QLabel* title = label(themeFont(12, QFont::Normal));
    title->setText(name);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(onChip(theme.textTertiary)));
    QLabel* figure = label(themeFont(12, QFont::DemiBold));
    figure->setText(localized("logs.memory.gb", "%1 GB", "A memory figure in gigabytes").arg(value));
    figure->setStyleSheet(QStringLiteral("color: %1;").arg(onChip(theme.text)));
    line->addWidget(title);
    line->addWidget(figure);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

}

LogDetailCard::LogDetailCard(std::function<void(AppSection)> onOpen, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , onOpen(std::move(onOpen))
    , onClose(std::move(onClose))
    , header(new QWidget)
    , message(readOnlyText(themeFont(12, QFont::Normal, true)))
    , memory(new QWidget)
    , memoryLine(new QBoxLayout(QBoxLayout::LeftToRight, memory))
    , chipsArea(new QScrollArea)
    , actions(makeActions())
    , heading(label(themeFont(12, QFont::Medium)))
    , times(readOnlyText(themeFont(12, QFont::Normal, true)))
    , more(label(themeFont(12, QFont::Normal, true)))
    , scroller(new QScrollArea)
{
    setObjectName(QStringLiteral("logDetailCard"));
    // At its least height the card's content scrolls down, so its parts never
    // overlap. It is never wider than the card: the header and the message
    // keep the card's width, and only the memory chips, kept at their ideal
    // size, scroll sideways where the card is narrower than they are.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroller->setWidget(content);
    useVerticalScrolling(scroller);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->viewport()->installEventFilter(this);
    content->installEventFilter(this);
    // At the card's least height its lower edge would cut a line in two. The
    // card, a group, lies on the window.
    edgeFade = new ScrollEdgeFade(*scroller, {themeColor(&VORNTheme::windowBg), themeColor(&VORNTheme::groupBg)},
                                  vornTheme().cornerRadius - cardInset);
    // Inside the card's outline, which the fade of its edges leaves whole.
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(cardInset, cardInset, cardInset, cardInset);
    frame->addWidget(scroller);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(8);
    chipsArea->setFrameShape(QFrame::NoFrame);
    chipsArea->setFocusPolicy(Qt::NoFocus);
    chipsArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipsArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    chipsArea->viewport()->setAutoFillBackground(false);
    chipsArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    useThinScrollBars(chipsArea, Qt::Horizontal);
    memoryLine->setContentsMargins(0, 0, 0, 0);
    memoryLine->setSpacing(spacing);
    memoryLine->addWidget(chipsArea);
    memoryLine->addWidget(actions);
    memoryLine->addStretch(1);
    memory->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    useThinScrollBars(message);
    useThinScrollBars(times);
    column->addWidget(header);
    column->addWidget(message);
    column->addWidget(memory);
    column->addWidget(heading);
    column->addWidget(times);
    column->addWidget(more);
    // What whole lines of the message leave of the card's height.
    column->addStretch(1);
}

QWidget* LogDetailCard::makeActions()
{
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    const auto link = [this](const QString& text, AppSection section) {
        auto* button = new VORNButton(text, {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                      [this, section] { this->onOpen(section); });
        button->setLabelColor(readableColor(&VORNTheme::accent, &VORNTheme::groupBg));
        return button;
    };
    line->addWidget(link(localized("logs.action.raise_tier", "Raise memory_guard_tier", "Opens the Performance settings"),
                         AppSection::performance));
    line->addWidget(link(localized("logs.action.reduce_context", "Reduce context", "Opens the Server settings"),
                         AppSection::server));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

void LogDetailCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Another row's card starts at its top; the same row rebuilt (a new
// occurrence) keeps where the reader was.
void LogDetailCard::setRow(const LogRow& row)
{
    const bool another = shownRowID != row.id();
    shownRowID = row.id();
    fillHeader(row.record);
    const VORNTheme& theme = vornTheme();
    message->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: %3px; padding: %4px; }")
            .arg(css(theme.inputBg), css(theme.text))
            .arg(theme.rowRadius)
            .arg(messageInset));
    message->setPlainText(row.record.message().toString());
    fillMemory(row.record);
    fillOccurrences(row.times);
    arrangeParts();
    if (another)
        scroller->verticalScrollBar()->setValue(0);
    update();
}

bool LogDetailCard::eventFilter(QObject* watched, QEvent* event)
{
    // A new size of the card, or of a part (a rebuilt header), asks for the parts to be fitted again.
    const bool resized = watched == scroller->viewport() && event->type() == QEvent::Resize;
    const bool partsChanged = watched == scroller->widget() && event->type() == QEvent::LayoutRequest;
    if (resized || partsChanged)
        arrangeParts();
    return QWidget::eventFilter(watched, event);
}

void LogDetailCard::arrangeParts()
{
    const QSize room = scroller->viewport()->size() - QSize(2 * padding, 2 * padding);
    arrangeMemory(room.width());
    int taken = 0;
    const QWidget* others[] = {header, memory, heading, times, more};
    for (const QWidget* part : others) {
        if (!part->isHidden())
            taken += std::clamp(part->sizeHint().height(), part->minimumHeight(), part->maximumHeight()) + spacing;
    }
    // As high as the card allows, rounded down to a line, and at least 40.
    const int least = linesReaching(message, leastMessageHeight, messageInset);
    message->setFixedHeight(heightOfLines(message, linesIn(message, room.height() - taken, messageInset, least), messageInset));
}

// The actions stay beside the chips while both fit the card's width, and go
// to a line of their own under them when not; chips wider than the card
// scroll sideways, with room kept for their scroll bar.
void LogDetailCard::arrangeMemory(int width)
{
    const QWidget* chips = chipsArea->widget();
    if (memory->isHidden() || !chips)
        return;
    const QSize whole = chips->sizeHint();
    const bool beside = whole.width() + spacing + actions->sizeHint().width() <= width;
    memoryLine->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const bool sideways = whole.width() > width;
    chipsArea->setMaximumWidth(whole.width());
    chipsArea->setFixedHeight(whole.height() + (sideways ? chipsArea->horizontalScrollBar()->sizeHint().height() : 0));
}

void LogDetailCard::fillHeader(const LogRecord& record)
{
    const VORNTheme& theme = vornTheme();
    LayoutSlot::clear(header->layout());
    auto* line = static_cast<QHBoxLayout*>(header->layout());
    QLabel* title = label(themeFont(12, QFont::DemiBold));
    title->setText(localized("logs.detail.title", "Entry", "Heading of the log entry card"));
    // The header's texts sit on the card, itself a group.
    const auto onCard = [&theme](const QColor& text, const QList<QColor>& layers = {}) {
        return css(theme.readableOn(text, QList<QColor> {theme.groupBg} + layers));
    };
    title->setStyleSheet(QStringLiteral("color: %1;").arg(onCard(theme.textSecondary)));
    QLabel* time = label(themeFont(12, QFont::Normal, true));
    time->setText(record.time().toString());
    time->setStyleSheet(title->styleSheet());
    QLabel* badge = label(themeFont(12, QFont::DemiBold, true));
    const QColor tint = logLevelTint(record.level, theme);
    badge->setText(record.level ? LogLevels::rawValue(*record.level) : QStringLiteral("-"));
    const QColor badgeFill = withOpacity(tint, 0.14);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 1px 5px;")
                             .arg(onCard(tint, {badgeFill}), css(badgeFill)));
    QLabel* module = label(themeFont(12, QFont::Normal, true));
    module->setText(record.module().toString());
    module->setStyleSheet(QStringLiteral("color: %1;").arg(onCard(theme.textTertiary)));
    module->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* close = new VORNButton(localized("logs.detail.close", "Close", "Closes the log entry card"),
                                 {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                 [this] { onClose(); });
    close->setObjectName(QStringLiteral("logDetailClose"));
    line->addWidget(title);
    line->addWidget(time);
    line->addWidget(badge);
    line->addWidget(module, 1);
    line->addSpacing(8);
    line->addWidget(close);
}

void LogDetailCard::fillMemory(const LogRecord& record)
{
    const auto figures = LogParser::memoryGuard(record.firstLine());
    memory->setVisible(figures.has_value());
    delete chipsArea->takeWidget();
    if (!figures)
        return;
    auto* chips = new QWidget;
    auto* chipLine = new QHBoxLayout(chips);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(4);
    for (const auto& [field, value] : *figures)
        chipLine->addWidget(chip(LogMemoryFields::label(field), value));
    chips->adjustSize();
    chipsArea->setWidget(chips);
}

void LogDetailCard::fillOccurrences(const QStringList& rowTimes)
{
    const VORNTheme& theme = vornTheme();
    const qsizetype count = rowTimes.size();
    const bool shown = count >= 2;
    heading->setVisible(shown);
    times->setVisible(shown);
    more->setVisible(count > listedTimes);
    if (!shown)
        return;
    heading->setText(localized("logs.detail.occurrences", "Occurrences (%1)", "Heading of the times of a repeated entry")
                         .arg(count));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(css(theme.textSecondary)));
    const QString tertiary = QStringLiteral("color: %1; background: transparent;").arg(css(theme.textTertiary));
    times->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(tertiary));
    times->setPlainText(rowTimes.mid(0, listedTimes).join(u'\n'));
    // As high as its lines, at most 96 in whole lines: the message takes the rest of the card.
    const int listed = int(std::min<qsizetype>(count, listedTimes));
    times->setFixedHeight(heightOfLines(times, std::min(listed, linesIn(times, maximumTimesHeight, 0)), 0));
    more->setText(localized("logs.detail.occurrences_more", "…and %1 more", "Times of a repeated entry not listed")
                      .arg(count - listedTimes));
    more->setStyleSheet(tertiary);
}

void LogDetailCard::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(theme.groupBorder, 0.5));
    painter.setBrush(theme.groupBg);
    painter.drawRoundedRect(box, theme.cornerRadius, theme.cornerRadius);
}
