/*
 * Draws the button face of a combo box itself and leaves the menu to QComboBox. The options list
 * and the combo's items are filled in the same order, so a combo index is also an index into the
 * options. The selection is held only as that index and looked up by value. A choice in the menu
 * arrives through the activated signal and goes to the callback, while setSelection and setOptions
 * move the index without calling it.
 */
#include "Theme/Components/Popup.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/FocusRing.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int horizontalPadding = 9;
constexpr int chevronArea = 18;
constexpr int controlHeight = 24;

// The tips lie gap + h = 4 points above and below the centre, so the pair is 6 wide and 8 high
// before the pen's thickness.
void drawUpDownChevrons(QPainter& painter, const QPointF& centre, const QColor& color)
{
    painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const qreal w = 3.0, h = 2.4, gap = 1.6;
    painter.drawPolyline(QPolygonF{centre + QPointF(-w, -gap), centre + QPointF(0, -gap - h), centre + QPointF(w, -gap)});
    painter.drawPolyline(QPolygonF{centre + QPointF(-w, gap), centre + QPointF(0, gap + h), centre + QPointF(w, gap)});
}

}

Popup::Popup(const QVariant& selection, const QString& titleKey, const QList<PopupOption>& options,
             std::function<void(const QVariant&)> onSelect, std::optional<int> width, QWidget* parent)
    : QComboBox(parent), options(options)
{
    setFont(themeFont(13));
    setAccessibleName(titleKey);
    // Adding the first item to an empty combo box makes it current, so the selection has to be set
    // after the loop; a value without a match then still ends with no entry shown.
    for (const PopupOption& option : options)
        addItem(option.label, option.value);
    setSelection(selection);
    if (width)
        setMaximumWidth(*width);
    // With the Maximum policy the size hint is the widest the layout makes the button; it may
    // shrink from there towards minimumSizeHint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Reached by Tab; a click opens the menu without leaving a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    // QComboBox emits activated for a user's choice, also when the current entry is chosen again,
    // but not for setCurrentIndex. The value is read from the member at that moment, so entries
    // given later through setOptions are the ones reported.
    if (onSelect)
        connect(this, &QComboBox::activated, this, [this, onSelect = std::move(onSelect)](int index) {
            onSelect(this->options[index].value);
        });
}

void Popup::setSelection(const QVariant& selection)
{
    // With duplicate values the first entry wins. An index of -1 leaves the combo box without a
    // current entry.
    int found = -1;
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options[i].value == selection) {
            found = static_cast<int>(i);
            break;
        }
    }
    setCurrentIndex(found);
}

void Popup::setOptions(const QList<PopupOption>& newOptions, const QVariant& selection)
{
    // The comparison covers order and length too: with both ends given, std::equal reports a list
    // that is only the beginning of the other as different.
    const bool same = std::equal(options.begin(), options.end(), newOptions.begin(), newOptions.end(),
                                 [](const PopupOption& a, const PopupOption& b) {
                                     return a.value == b.value && a.label == b.label;
                                 });
    if (!same) {
        // An open menu is not resized to new items: it is opened again over them.
        const bool open = view()->isVisible();
        if (open)
            hidePopup();
        // The member is replaced before the selection is looked up, because setSelection searches
        // it and the index found must fit the items just added.
        options = newOptions;
        clear();
        for (const PopupOption& option : options)
            addItem(option.label, option.value);
        // The widest label may have changed, so the layout has to ask for the size hint again.
        updateGeometry();
        setSelection(selection);
        if (open)
            showPopup();
        return;
    }
    setSelection(selection);
}

QVariant Popup::selection() const
{
    // Without a current entry the result is an invalid QVariant, and the list is not indexed with
    // -1.
    return currentIndex() >= 0 ? options[currentIndex()].value : QVariant();
}

QSize Popup::sizeHint() const
{
    // A given width is the frame the menu button fills when there is room,
    // whatever its labels; without one the button is as wide as its widest label.
    if (maximumWidth() < QWIDGETSIZE_MAX)
        return {maximumWidth(), controlHeight};
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const PopupOption& option : options)
        widest = std::max(widest, metrics.horizontalAdvance(option.label));
    // A widest label of 60 gives 60 + 9 + 18 + 4 = 91. Painting takes away the padding and the
    // chevron area, which leaves 64 for the text, 4 more than it needs.
    return {widest + horizontalPadding + chevronArea + 4, controlHeight};
}

QSize Popup::minimumSizeHint() const
{
    // The button can be squeezed to 67 points, where longer labels are elided; one whose hint is
    // already smaller, say 50, keeps its 50.
    return {std::min(sizeHint().width(), horizontalPadding + chevronArea + 40), controlHeight};
}

void Popup::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    // The half-point inset keeps the outline, which is centred on this path, from being cut off at
    // the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(frame, 6);
    painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 30));
    painter.fillPath(shape, theme.controlBg);
    painter.setPen(QPen(theme.separator, 0.5));
    painter.drawPath(shape);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 6);
    const QRect textArea = rect().adjusted(horizontalPadding, 0, -chevronArea, 0);
    painter.setPen(theme.text);
    painter.setFont(font());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     ElidedText::elided(currentText(), QFontMetrics(font()), Qt::ElideRight, textArea.width()));
    drawUpDownChevrons(painter, QPointF(width() - chevronArea / 2.0 - 1, height() / 2.0), theme.textSecondary);
}

void Popup::wheelEvent(QWheelEvent* event)
{
    // Scrolling a settings screen past a pop-up must not rewrite its setting.
    event->ignore();
}

void Popup::keyPressEvent(QKeyEvent* event)
{
    // A key event arrives accepted, so the keys that open the menu stop here, while the ignored
    // ones travel on to the parent widget.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        showPopup();
        return;
    default:
        // No stepping through the entries, no type-to-select: only the menu writes.
        event->ignore();
    }
}
