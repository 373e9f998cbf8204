/*
 * Draws a short column of preset rows by hand and turns clicks into row indices. setSuggestions
 * stores the capped presets and the highlighted index, and painting, size hints and hit testing
 * all read that one copy. Rows are not widgets: they exist only as rectangles from rowRect, which
 * the paint and mouse code share, so what is drawn and what is clicked stay in step. A click emits
 * its index and leaves the highlight alone; that moves only through the next setSuggestions.
 */
#include "AskAI/Views/AskAISuggestionList.h"

#include "Theme/ElidedText.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int padding = 6;
constexpr int rowSpacing = 2;
constexpr int rowInsetX = 10;
constexpr int rowInsetY = 5;
constexpr int itemSpacing = 10;
constexpr qreal rowRadius = 6;

QFont commandFont() { return themeFont(13, QFont::Medium, true); }
QFont detailFont() { return themeFont(12); }

}

AskAISuggestionList::AskAISuggestionList(QWidget* parent) : QWidget(parent)
{
    // A fixed vertical policy makes layouts use the height of sizeHint as it is, so a new row
    // count has to be announced with updateGeometry.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void AskAISuggestionList::setSuggestions(const QList<AskAIPreset>& presets, int selectedIndex)
{
    QList<AskAIPreset> capped = presets.mid(0, maxRows);
    // The comparison comes after the cut to maxRows, so a change beyond the last shown preset
    // costs no repaint.
    if (capped == rows && selectedIndex == selected)
        return;
    // Must be worked out before rows is overwritten. The height depends on the row count alone, so
    // a moved highlight needs only a repaint.
    const bool resized = capped.size() != rows.size();
    rows = std::move(capped);
    selected = selectedIndex;
    if (resized)
        updateGeometry();
    update();
}

int AskAISuggestionList::rowHeight() const
{
    const int content = std::max(QFontMetrics(commandFont()).height(), QFontMetrics(detailFont()).height());
    return content + 2 * rowInsetY;
}

QRect AskAISuggestionList::rowRect(int index) const
{
    // With a row height of 28, row 2 starts at 6 + 2 * (28 + 2) = 66.
    return {padding, padding + index * (rowHeight() + rowSpacing), width() - 2 * padding, rowHeight()};
}

QSize AskAISuggestionList::sizeHint() const
{
    const int count = int(rows.size());
    // An empty list asks for no height at all, not for its bare padding. Three rows of 28 give 12
    // + 84 + 4 = 100.
    const int height = count == 0 ? 0 : 2 * padding + count * rowHeight() + (count - 1) * rowSpacing;
    return {320, height};
}

QSize AskAISuggestionList::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void AskAISuggestionList::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetrics commandMetrics(commandFont());
    const QFontMetrics detailMetrics(detailFont());
    for (int index = 0; index < int(rows.size()); ++index) {
        const AskAIPreset& preset = rows[index];
        const QRect box = rowRect(index);
        if (index == selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.accentSoft);
            painter.drawRoundedRect(QRectF(box), rowRadius, rowRadius);
        }
        const QRect content = box.adjusted(rowInsetX, rowInsetY, -rowInsetX, -rowInsetY);
        int x = content.left();
        // QRect::right() is the last pixel inside, so one more makes an exclusive edge and right -
        // x is exactly the width still free.
        const int right = content.right() + 1;
        // The command keeps its width; the model and the preview share what is left.
        const QString command = ElidedText::elided(u'/' + preset.command, commandMetrics, Qt::ElideRight, right - x);
        painter.setFont(commandFont());
        painter.setPen(theme.text);
        const int commandWidth = commandMetrics.horizontalAdvance(command);
        painter.drawText(QRect(x, content.top(), commandWidth + 1, content.height()), Qt::AlignVCenter | Qt::AlignLeft, command);
        x += commandWidth + itemSpacing;

        painter.setFont(detailFont());
        const int modelNatural = detailMetrics.horizontalAdvance(preset.model) + 1;
        const QString preview = preset.promptPreview();
        // A long command can push x past the edge; zero then skips the model. Beside a preview,
        // the model may take all but twelve average characters, yet at least half: with 7-pixel
        // characters, 300 free pixels allow it 216, and 100 allow it 50.
        const int left = std::max(0, right - x);
        // The model gets its full width while the preview can keep a few characters.
        const int modelWidth = preview.isEmpty() ? std::min(modelNatural, left)
                                                 : std::min(modelNatural, std::max(left / 2, left - detailMetrics.averageCharWidth() * 12));
        if (!preset.model.isEmpty() && modelWidth > 0) {
            painter.setPen(theme.textSecondary);
            const QString model = ElidedText::elided(preset.model, detailMetrics, Qt::ElideMiddle, modelWidth);
            painter.drawText(QRect(x, content.top(), modelWidth, content.height()), Qt::AlignVCenter | Qt::AlignLeft, model);
            // Advances by the width drawn, not the width allowed, so the preview follows a short
            // model closely. Without a model, x stays and the preview takes its place.
            x += detailMetrics.horizontalAdvance(model) + itemSpacing;
        }
        if (!preview.isEmpty() && right - x > 0) {
            painter.setPen(theme.textTertiary);
            const QString shown = ElidedText::elided(preview, detailMetrics, Qt::ElideRight, right - x);
            painter.drawText(QRect(x, content.top(), right - x, content.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
        }
    }
}

void AskAISuggestionList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    for (int index = 0; index < int(rows.size()); ++index) {
        if (rowRect(index).contains(at)) {
            // Return at once: a directly connected slot may call setSuggestions and replace the
            // rows this loop walks. Clicks on the padding or between rows match nothing.
            emit chosen(index);
            return;
        }
    }
}
