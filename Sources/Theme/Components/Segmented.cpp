/*
 * Paints a row of equal segments in a single widget and handles its clicks and arrow keys, with no
 * child widgets. The selection is stored as a value and turned into an index whenever one is
 * needed. Painting and hit testing both use segmentRect, so a click lands on the segment seen
 * there. User input ends in choose, which calls the callback; setSelection only stores and
 * repaints.
 */
#include "Theme/Components/Segmented.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/FocusRing.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int controlHeight = 24;
constexpr int segmentPadding = 10;
constexpr qreal iconSize = 13;
constexpr int iconGap = 4;
constexpr int inset = 2;

}

Segmented::Segmented(const QVariant& selection, const QString& titleKey, const QList<PopupOption>& options,
                     std::function<void(const QVariant&)> onSelect, std::optional<QStringList> icons, QWidget* parent)
    : QWidget(parent), selected(selection), options(options), onSelect(std::move(onSelect)), icons(icons.value_or(QStringList()))
{
    setAccessibleName(titleKey);
    setFont(themeFont(12));
    chosenFont = themeFont(12, QFont::Medium);
    setFixedHeight(controlHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void Segmented::setSelection(const QVariant& selection)
{
    selected = selection;
    update();
}

int Segmented::selectedIndex() const
{
    // The first option with an equal value counts, so with duplicate values a later segment is
    // never shown as chosen.
    for (qsizetype i = 0; i < options.size(); ++i)
        if (options[i].value == selected)
            return static_cast<int>(i);
    return -1;
}

QString Segmented::iconAt(int index) const
{
    // The icon list may be shorter than the options; segments past its end, like those with an
    // empty entry, show text only.
    return index < icons.size() ? icons[index] : QString();
}

QString Segmented::labelAt(int index) const
{
    return index >= 0 && index < options.size() ? options[index].label : QString();
}

int Segmented::contentWidth(int index) const
{
    // Measured in the regular font. The chosen label is drawn in the medium one, and any extra
    // width comes out of the segment's padding. An icon adds 13 + 4 = 17 points.
    const int text = QFontMetrics(font()).horizontalAdvance(options[index].label);
    return text + (iconAt(index).isEmpty() ? 0 : static_cast<int>(iconSize) + iconGap);
}

QSize Segmented::sizeHint() const
{
    int widest = 0;
    for (int i = 0; i < options.size(); ++i)
        widest = std::max(widest, contentWidth(i));
    // Every segment gets the room of the widest: three options with a widest content of 40 need 3
    // * 60 + 4 = 184 points.
    return {static_cast<int>(options.size()) * (widest + 2 * segmentPadding) + 2 * inset, controlHeight};
}

QSize Segmented::minimumSizeHint() const
{
    return {static_cast<int>(options.size()) * 24 + 2 * inset, controlHeight};
}

QRect Segmented::segmentRect(int index) const
{
    // Counting at least one segment avoids a division by zero when there are no options.
    const qsizetype count = std::max<qsizetype>(1, options.size());
    const double width = double(this->width() - 2 * inset) / double(count);
    // Both edges are rounded from the same formula, so one segment's right edge is the next one's
    // left and no gap builds up. At a width of 104, three segments start at 2, 35 and 68 and are
    // 33, 33 and 34 wide.
    const int left = inset + static_cast<int>(index * width);
    const int right = inset + static_cast<int>((index + 1) * width);
    return {left, inset, right - left, height() - 2 * inset};
}

void Segmented::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.fillPath(continuousRoundedRect(rect(), 7), theme.codeBg);
    const int chosen = selectedIndex();
    for (int i = 0; i < options.size(); ++i) {
        const QRect segment = segmentRect(i);
        if (i == chosen) {
            const QPainterPath shape = continuousRoundedRect(QRectF(segment), 5);
            painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 40));
            painter.fillPath(shape, theme.isDark ? theme.controlBgHover.lighter(135) : theme.inputBg);
        } else if (i > 0 && i - 1 != chosen) {
            // The line sits on a segment's left edge and is left out on both sides of the chosen
            // one. With four segments and the second chosen, only the line before the fourth
            // remains.
            painter.fillRect(QRectF(segment.left() - 0.25, segment.top() + 4, 0.5, segment.height() - 8), theme.separator);
        }
        // Content wider than the segment is cut to its width less 4, so it starts about 2 points
        // in and never left of the segment; the label is then elided.
        const int content = std::min(contentWidth(i), segment.width() - 4);
        int x = segment.left() + (segment.width() - content) / 2;
        if (const QString icon = iconAt(i); !icon.isEmpty()) {
            SymbolIcon::paint(painter, icon, QRectF(x, segment.center().y() - iconSize / 2 + 0.5, iconSize, iconSize), theme.text);
            x += static_cast<int>(iconSize) + iconGap;
        }
        painter.setPen(theme.text);
        // Set before the label is elided, because the cut is measured with the painter's font.
        painter.setFont(i == chosen ? chosenFont : font());
        const QRect textArea(x, segment.top(), segment.right() - x, segment.height());
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                         ElidedText::elided(options[i].label, QFontMetrics(painter.font()), Qt::ElideRight, textArea.width()));
    }
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 7);
}

void Segmented::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press on the margin around the segments matches none and does nothing. A press on the
    // chosen segment calls the callback again.
    for (int i = 0; i < options.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            choose(i);
            return;
        }
    }
}

void Segmented::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    // The check for no options also protects the clamp below, whose upper bound would be -1, under
    // its lower bound of 0.
    if ((!back && !forward) || options.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // From no selection, either arrow picks the first segment.
    const int current = selectedIndex();
    const int last = static_cast<int>(options.size()) - 1;
    const int next = current < 0 ? 0 : std::clamp(current + (forward ? 1 : -1), 0, last);
    // At either end the clamp returns the current index, so an arrow pressed there neither wraps
    // round nor calls the callback.
    if (next != current)
        choose(next);
}

void Segmented::choose(int index)
{
    // Stored before the callback runs, so a callback that asks for selection() already gets the
    // new value.
    selected = options[index].value;
    update();
    if (onSelect)
        onSelect(options[index].value);
}
