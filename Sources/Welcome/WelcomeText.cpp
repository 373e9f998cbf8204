/*
 * Lays out and paints a text as wrapped lines or as one elided line. lines() does the breaking for
 * both heightForWidth() and paintEvent(), so the height a layout reserves matches what is painted
 * at that width. Both also advance by lineStep(), and textWidth() caps the width in one place.
 * Changes that can alter the size call updateGeometry() so that the parent layout measures again.
 */
#include "Welcome/WelcomeText.h"

#include "Theme/ElidedText.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

WelcomeText::WelcomeText(const QString& text, const QFont& font, ThemeColor color, QWidget* parent)
    : ThemeText(text, font, std::move(color), parent)
{
}

void WelcomeText::setAlignment(Qt::Alignment newAlignment)
{
    alignment = newAlignment;
    update();
}

void WelcomeText::setExtraLineSpacing(qreal points)
{
    extraSpacing = points;
    updateGeometry();
}

void WelcomeText::setMaxLines(int lines)
{
    maxLines = lines;
    updateGeometry();
}

void WelcomeText::setSingleLine(Qt::TextElideMode mode)
{
    single = true;
    elide = mode;
    QSizePolicy policy = sizePolicy();
    // Keeps the size policy in step with hasHeightForWidth(), which turns false once `single` is
    // set.
    policy.setHeightForWidth(false);
    setSizePolicy(policy);
    updateGeometry();
}

void WelcomeText::setMaxTextWidth(int width)
{
    maxWidth = width;
    updateGeometry();
}

int WelcomeText::lineStep() const
{
    return QFontMetrics(font()).lineSpacing() + static_cast<int>(std::lround(extraSpacing));
}

int WelcomeText::textWidth(int width) const
{
    // At least 1, so that a widget not yet given a width still has a valid width to lay out in.
    return std::max(1, std::min(width, maxWidth));
}

QStringList WelcomeText::lines(int width) const
{
    const QFontMetrics metrics(font());
    const int available = textWidth(width);
    if (single)
        return {ElidedText::elided(text(), metrics, elide, available)};
    QStringList result;
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < paragraphs.size(); ++index) {
        const QString& paragraph = paragraphs.at(index);
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        // An empty paragraph still yields one line, so a blank line in the text keeps its height.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(available);
            // With a limit of 2 and the text "a\nb\nc", "a" is stored first; the second line then
            // finds one result and takes "b c". Zero means no limit.
            if (maxLines > 0 && result.size() == maxLines - 1) {
                // The last allowed line takes the rest of the text, cut at its end.
                const QString rest = (QStringList {paragraph.mid(line.textStart())} + paragraphs.mid(index + 1)).join(QLatin1Char(' '));
                result.append(ElidedText::elided(rest.simplified(), metrics, Qt::ElideRight, available));
                layout.endLayout();
                return result;
            }
            result.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return result;
}

QSize WelcomeText::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The widest hard line, within the limit.
    int natural = 0;
    // The extra pixel gives each line slightly more than its rounded advance, so it does not wrap
    // at its own natural width.
    for (const QString& part : text().split(QLatin1Char('\n')))
        natural = std::max(natural, metrics.horizontalAdvance(part) + 1);
    natural = std::min(natural, maxWidth);
    return {natural, single ? metrics.height() : heightForWidth(natural)};
}

QSize WelcomeText::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    if (single)
        return {metrics.averageCharWidth() * 4, metrics.height()};
    return {metrics.averageCharWidth() * 6, metrics.height()};
}

bool WelcomeText::hasHeightForWidth() const
{
    return !single;
}

int WelcomeText::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    // An empty text takes no height when wrapped, though lines() would count one blank line for
    // it; in single-line mode it keeps the height of a line.
    if (single || text().isEmpty())
        return text().isEmpty() && !single ? 0 : metrics.height();
    const auto count = static_cast<int>(lines(width).size());
    // The extra spacing lies between lines only: three lines with a step of 20 and a font height
    // of 17 need 2 * 20 + 17 = 57.
    return (count - 1) * lineStep() + metrics.height();
}

void WelcomeText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(currentColor());
    const QFontMetrics metrics(font());
    const int available = textWidth(width());
    // The text block sits inside the widget as the alignment says.
    int left = 0;
    // Matters when the width limit is narrower than the widget: at 400 wide with a limit of 300, a
    // centred block starts at 50 and a trailing one at 100.
    if (alignment & Qt::AlignHCenter)
        left = (width() - available) / 2;
    else if (alignment & Qt::AlignRight)
        left = width() - available;
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    int y = single ? (height() - metrics.height()) / 2 : 0;
    for (const QString& line : lines(width())) {
        painter.drawText(QRect(left, y, available, metrics.height()), static_cast<int>(horizontal | Qt::AlignVCenter), line);
        y += lineStep();
    }
}
