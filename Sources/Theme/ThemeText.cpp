/*
 * Measures, breaks and paints a text, either wrapped or on one line. Size queries and painting
 * share wrappedLines, which keeps the lines of the last width asked for, so the height given to
 * the layout matches what is drawn. That cache is keyed by width alone, so a change of text, font,
 * line mode or elision has to call forgetLines before the lines are read again. Colour, opacity
 * and alignment do not affect the lines and need only a repaint.
 */
#include "Theme/ThemeText.h"

#include "Theme/ElidedText.h"
#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

ThemeText::ThemeText(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
    : QWidget(parent), content(text), color(std::move(color))
{
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ThemeText::setText(const QString& text)
{
    // An unchanged text keeps its cached lines and causes no new layout around it.
    if (text == content)
        return;
    content = text;
    forgetLines();
    showCutToolTip();
    updateGeometry();
    update();
}

void ThemeText::setLines(Lines newLines, int newMaxLines)
{
    lines = newLines;
    maxLines = newMaxLines;
    forgetLines();
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(lines == Lines::wrap);
    if (lines == Lines::single)
        policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    showCutToolTip();
    updateGeometry();
    update();
}

void ThemeText::setElideMode(Qt::TextElideMode mode)
{
    elideMode = mode;
    forgetLines();
    update();
}

void ThemeText::setToolTipWhenCut(bool on)
{
    toolTipWhenCut = on;
    showCutToolTip();
}

bool ThemeText::isCut() const
{
    if (content.isEmpty())
        return false;
    if (lines == Lines::single)
        return QFontMetrics(font()).horizontalAdvance(content) > width();
    // Counted without a limit, since a limited layout never returns more than maxLines: a text
    // needing 3 lines with maxLines 2 is cut. With maxLines 0 a wrapped text never counts as cut.
    return maxLines > 0 && layOutLines(content, width(), 0).size() > maxLines;
}

void ThemeText::showCutToolTip()
{
    if (!toolTipWhenCut)
        return;
    const bool cut = isCut();
    setToolTip(cut ? content : QString());
    // Only a cut text takes the pointer, to show its tooltip.
    setAttribute(Qt::WA_TransparentForMouseEvents, !cut);
}

void ThemeText::setAlignment(Qt::Alignment horizontal)
{
    // Vertical flags are dropped, because paintEvent places the text vertically itself.
    alignment = horizontal & Qt::AlignHorizontal_Mask;
    update();
}

void ThemeText::setOpacity(qreal newOpacity)
{
    opacity = newOpacity;
    update();
}

void ThemeText::setColor(ThemeColor newColor)
{
    color = std::move(newColor);
    update();
}

QColor ThemeText::currentColor() const
{
    return withOpacity(color(vornTheme()), opacity);
}

int ThemeText::firstBaseline() const
{
    return QFontMetrics(font()).ascent();
}

int ThemeText::measureNaturalWidth() const
{
    // The wrapping layout measures letter spacing and capitals its own way; a
    // natural width narrower than its line would push the last letter onto a
    // second line.
    QTextLayout layout(content, font());
    layout.beginLayout();
    qreal laidOut = 0;
    if (QTextLine line = layout.createLine(); line.isValid()) {
        // As many columns as the text has characters keeps it on one line, so the width measured
        // is the unwrapped one.
        line.setNumColumns(int(content.size()));
        laidOut = line.naturalTextWidth();
    }
    layout.endLayout();
    return std::max(QFontMetrics(font()).horizontalAdvance(content), int(std::ceil(laidOut))) + 1;
}

QSize ThemeText::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Asked on every layout pass of the rows around it: measured once per text.
    if (naturalWidth < 0)
        naturalWidth = measureNaturalWidth();
    const int natural = naturalWidth;
    if (lines == Lines::single)
        return {natural, metrics.height()};
    return {natural, heightForWidth(natural)};
}

QSize ThemeText::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // One line may shrink to about four characters before it is elided further, but a shorter text
    // asks only for its own width: 20 pixels of text at an average of 7 gives 21, not 28.
    if (lines == Lines::single)
        return {std::min(metrics.horizontalAdvance(content) + 1, metrics.averageCharWidth() * 4), metrics.height()};
    return {metrics.averageCharWidth() * 6, metrics.height()};
}

bool ThemeText::hasHeightForWidth() const
{
    return lines == Lines::wrap;
}

int ThemeText::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    if (lines == Lines::single)
        return metrics.height();
    // An empty text has no lines but still takes the height of one, so a row does not collapse
    // while its text is missing.
    qsizetype count = std::max<qsizetype>(1, wrappedLines(width).size());
    count = std::max<qsizetype>(count, reservedLines);
    for (const QString& text : reserved)
        count = std::max(count, layOutLines(text, width, maxLines).size());
    // Leading lies only between lines, so the last one's is taken off: 3 lines at a spacing of 18
    // with a leading of 2 need 52 pixels.
    return static_cast<int>(count) * metrics.lineSpacing() - metrics.leading();
}

void ThemeText::reserveRoomFor(const QStringList& texts)
{
    reserved = texts;
    updateGeometry();
}

void ThemeText::reserveLines(int count)
{
    // The cached lines stay valid, since the reserve is added in heightForWidth and not in the
    // line breaking.
    reservedLines = count;
    updateGeometry();
}

const QStringList& ThemeText::wrappedLines(int width) const
{
    // Made once for each width: a paint reads what the last layout made.
    if (width != linesWidth) {
        cachedLines = lines == Lines::single
            ? QStringList{ElidedText::elided(content, QFontMetrics(font()), elideMode, width)}
            : layOutLines(content, width, maxLines);
        linesWidth = width;
    }
    return cachedLines;
}

void ThemeText::forgetLines()
{
    linesWidth = -1;
    naturalWidth = -1;
}

void ThemeText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // Cleared before the base class handles the event, because it asks for a new layout and a
        // repaint on a font change.
        forgetLines();
        showCutToolTip();
    }
    QWidget::changeEvent(event);
}

void ThemeText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showCutToolTip();
}

QStringList ThemeText::layOutLines(const QString& text, int width, int limit) const
{
    QStringList result;
    if (text.isEmpty())
        return result;
    // A text layout runs a line feed into the next word: each paragraph is
    // laid out on its own, so joined texts keep their break.
    qsizetype start = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width of zero or less is raised to one pixel, so the layout always gets a positive
            // line width.
            line.setLineWidth(std::max(1, width));
            if (limit > 0 && result.size() == limit - 1) {
                // The last allowed line takes the rest of the text, cut at its end.
                const QString rest = text.mid(start + line.textStart());
                // The rest may run into later paragraphs; simplified() turns their line feeds into
                // spaces so they all fit on this single line.
                result.append(ElidedText::elided(rest.simplified(), QFontMetrics(font()), Qt::ElideRight, width));
                layout.endLayout();
                return result;
            }
            result.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        // Line positions are relative to the paragraph, so start holds its offset in the whole
        // text, plus one for the line feed: in "ab\ncd" the second paragraph starts at 3.
        start += paragraph.size() + 1;
    }
    return result;
}

QString ThemeText::shownText() const
{
    return wrappedLines(width()).join(QLatin1Char('\n'));
}

void ThemeText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(currentColor());
    const QFontMetrics metrics(font());
    if (lines == Lines::single) {
        painter.drawText(QRect(0, 0, width(), height()), alignment | Qt::AlignVCenter, shownText());
        return;
    }
    int y = 0;
    for (const QString& line : wrappedLines(width())) {
        const int room = width() - metrics.horizontalAdvance(line);
        // With a width of 100 and a line of 60, the room is 40: centred text starts at 20,
        // trailing text at 40. A line wider than the widget has negative room and is held at the
        // left edge below.
        const int x = alignment & Qt::AlignHCenter ? room / 2 : alignment & Qt::AlignRight ? room : 0;
        painter.drawText(QPoint(std::max(0, x), y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}
