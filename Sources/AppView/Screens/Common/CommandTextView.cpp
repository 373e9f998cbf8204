#include "AppView/Screens/Common/CommandTextView.h"

#include "Shared/UnicodeText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace {

// WORD JOINER: no line may break on either side of it, and it draws nothing.
constexpr char16_t wordJoiner = u'\u2060';

}

CommandTextView::CommandTextView(const QString& command, QWidget* parent) : QTextEdit(parent), source(command)
{
    setFont(themeFont(12, QFont::Normal, true));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Breaks come only where the text allows them (its spaces); a word wider
    // than the line still breaks where it must.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    followTheme();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &CommandTextView::followTheme);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    setPlainText(withWordJoiners());
    measuredWidth = -1;
    holdStill();
}

// The view is as high as its text, but it gets that height a turn after its
// width changes; until then the text edit would give it a scroll range. A
// command never scrolls: no range, so no wheel, key or selection drag moves
// its text, and a wheel turned over it moves the page.
void CommandTextView::holdStill()
{
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, bar, [bar] { bar->setRange(0, 0); });
}

void CommandTextView::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

// A joiner between every two characters of a word (never inside one
// character), so the only break left inside a word is the forced one.
QString CommandTextView::withWordJoiners()
{
    qsizetype from = 0;
    for (const QStringView character : UnicodeText::graphemes(source)) {
        if (from > 0 && !source.at(from - 1).isSpace() && !character.front().isSpace()) {
            shown.append(QChar(wordJoiner));
            joiner.append(true);
        }
        shown.append(character);
        joiner.insert(joiner.size(), character.size(), false);
        from += character.size();
    }
    return shown;
}

void CommandTextView::followTheme()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, vornTheme().text);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

QString CommandTextView::commandBetween(int from, int to) const
{
    QString characters;
    for (int at = std::max(0, from); at < std::min<int>(to, int(joiner.size())); ++at)
        if (!joiner.at(at))
            characters.append(shown.at(at));
    return characters;
}

QStringList CommandTextView::shownLines() const
{
    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int index = 0; index < layout->lineCount(); ++index) {
            const QTextLine line = layout->lineAt(index);
            const int start = block.position() + line.textStart();
            lines << commandBetween(start, start + line.textLength());
        }
    }
    return lines;
}

QMimeData* CommandTextView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    auto* data = new QMimeData;
    data->setText(commandBetween(selection.selectionStart(), selection.selectionEnd()));
    return data;
}

QSize CommandTextView::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(source) + 1, heightForWidth(metrics.horizontalAdvance(source) + 1)};
}

QSize CommandTextView::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.averageCharWidth() * 6, metrics.height()};
}

int CommandTextView::heightForWidth(int width) const
{
    if (width == measuredWidth)
        return measuredHeight;
    const std::unique_ptr<QTextDocument> laidOut(document()->clone());
    laidOut->setDefaultFont(font());
    laidOut->setDefaultTextOption(document()->defaultTextOption());
    laidOut->setDocumentMargin(0);
    laidOut->setTextWidth(std::max(1, width));
    measuredWidth = width;
    measuredHeight = int(std::ceil(laidOut->documentLayout()->documentSize().height()));
    return measuredHeight;
}

void CommandTextView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        measuredWidth = -1;
    QTextEdit::changeEvent(event);
}

// Not every row above passes height-for-width on, so the wrapped height is
// asked for as a minimum once the width is known.
void CommandTextView::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    const int needed = heightForWidth(width());
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}
