#include "AppView/Screens/Logs/LogDetailCard.h"

#include "Widgets/ThinScrollBars.h"

#include "AppView/Screens/Common/LayoutSlot.h"
#include "AppView/Screens/Logs/LogRowDelegate.h"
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
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int maximumTimesHeight = 96;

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

QPlainTextEdit* readOnlyText(const QFont& font)
{
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    view->setFont(font);
    view->setFrameShape(QFrame::NoFrame);
    view->setUndoRedoEnabled(false);
    return view;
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
    QLabel* title = label(themeFont(12, QFont::Normal));
    title->setText(name);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(css(theme.textTertiary)));
    QLabel* figure = label(themeFont(12, QFont::DemiBold));
    figure->setText(localized("logs.memory.gb", "%1 GB", "A memory figure in gigabytes").arg(value));
    figure->setStyleSheet(QStringLiteral("color: %1;").arg(css(theme.text)));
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
    , heading(label(themeFont(12, QFont::Medium)))
    , times(readOnlyText(themeFont(12, QFont::Normal, true)))
    , more(label(themeFont(12, QFont::Normal, true)))
    , scroller(new QScrollArea)
{
    setObjectName(QStringLiteral("logDetailCard"));
    // At its least height (or width) the card's content scrolls, both ways:
    // its parts never overlap and the memory chips keep their ideal size.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroller->setWidget(content);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->viewport()->setAutoFillBackground(false);
    useThinScrollBars(scroller, Qt::Vertical | Qt::Horizontal);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroller);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(8);
    auto* memoryLine = new QHBoxLayout(memory);
    memoryLine->setContentsMargins(0, 0, 0, 0);
    memoryLine->setSpacing(8);
    message->setMinimumHeight(40);
    message->document()->setDocumentMargin(6);
    useThinScrollBars(message);
    useThinScrollBars(times);
    column->addWidget(header);
    column->addWidget(message, 1);
    column->addWidget(memory);
    column->addWidget(heading);
    column->addWidget(times);
    column->addWidget(more);
}

void LogDetailCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LogDetailCard::setRow(const LogRow& row)
{
    fillHeader(row.record);
    const VORNTheme& theme = vornTheme();
    message->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: %3px; }")
                               .arg(css(theme.inputBg), css(theme.text)).arg(theme.rowRadius));
    message->setPlainText(row.record.message().toString());
    fillMemory(row.record);
    fillOccurrences(row.times);
    update();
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
    LayoutSlot::clear(memory->layout());
    const auto figures = LogParser::memoryGuard(record.firstLine());
    memory->setVisible(figures.has_value());
    if (!figures)
        return;
    auto* line = static_cast<QHBoxLayout*>(memory->layout());
    auto* chips = new QWidget;
    auto* chipLine = new QHBoxLayout(chips);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(4);
    for (const auto& [field, value] : *figures)
        chipLine->addWidget(chip(LogMemoryFields::label(field), value));
    line->addWidget(chips);
    const auto link = [this](const QString& text, AppSection section) {
        auto* button = new VORNButton(text, {VORNButtonStyle::Kind::plain, VORNButtonStyle::Size::small},
                                      [this, section] { onOpen(section); });
        button->setLabelColor(readableColor(&VORNTheme::accent, &VORNTheme::groupBg));
        return button;
    };
    line->addWidget(link(localized("logs.action.raise_tier", "Raise memory_guard_tier", "Opens the Performance settings"),
                         AppSection::performance));
    line->addWidget(link(localized("logs.action.reduce_context", "Reduce context", "Opens the Server settings"),
                         AppSection::server));
    line->addStretch(1);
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
    // As high as its lines, at most 96: the message takes the rest of the card.
    const qsizetype listed = std::min<qsizetype>(count, listedTimes);
    // The text view spaces its lines a little wider than the font's spacing.
    const int content = int(listed) * (QFontMetrics(times->font()).lineSpacing() + 1)
        + 2 * int(times->document()->documentMargin()) + 2 * times->frameWidth() + 2;
    times->setFixedHeight(std::min(maximumTimesHeight, content));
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
