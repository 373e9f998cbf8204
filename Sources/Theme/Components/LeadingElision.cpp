#include "Theme/Components/LeadingElision.h"

#include "Shared/UnicodeText.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <cmath>

namespace {

const QString ellipsis = QStringLiteral("…");
// The line edit keeps this much room on either side of its text.
constexpr int innerMargin = 2;

// The line edit's text line: where it clips and lays out its text.
QRect textLine(const QLineEdit& field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    const QRect contents =
        field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field).marginsRemoved(field.textMargins());
    const int height = field.fontMetrics().height();
    return {contents.x() + innerMargin, contents.y() + (contents.height() - height + 1) / 2,
            contents.width() - 2 * innerMargin, height};
}

bool showsItsEnd(const QLineEdit& field)
{
    return !field.hasFocus() && !field.displayText().isEmpty() && !field.hasSelectedText()
           && field.cursorPosition() == field.text().size() && !field.displayText().isRightToLeft();
}

}

namespace LeadingElision {

bool paint(QLineEdit& field)
{
    if (!showsItsEnd(field))
        return false;
    const QString shown = field.displayText();
    const QRect line = textLine(field);
    QTextLayout layout(shown, field.font());
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine text = layout.createLine();
    layout.endLayout();
    const QFontMetrics metrics(field.font());
    // The line edit's own test for a text that fits: then it starts at the left.
    const qreal bearings = std::max(0, -metrics.minLeftBearing()) * 2 + std::max(0, -metrics.minRightBearing());
    if (text.naturalTextWidth() + 1 + bearings <= line.width())
        return false;

    // Scrolled to its end, the line edit puts the text's last pixel at the line's right.
    const qreal origin = line.x() + line.width() - 1 - std::round(text.naturalTextWidth());
    const qreal ellipsisWidth = QFontMetricsF(field.font()).horizontalAdvance(ellipsis);
    qreal from = origin + text.naturalTextWidth();
    int position = 0;
    for (const QStringView character : UnicodeText::graphemes(shown)) {
        const qreal x = origin + text.cursorToX(position);
        if (x - ellipsisWidth >= line.x()) {
            from = x;
            break;
        }
        position += int(character.size());
    }

    QPainter painter(&field);
    painter.setPen(field.palette().text().color());
    painter.setFont(field.font());
    painter.drawText(QPointF(from - ellipsisWidth, line.y() + text.ascent()), ellipsis);
    painter.setClipRect(QRectF(from, line.y(), line.x() + line.width() - from, line.height()));
    text.draw(&painter, QPointF(origin, line.y()));
    return true;
}

}
