/*
 * Draws a benchmark as a selectable card with its own check box and, while selected, a sample-size
 * picker. The card never changes its own selection: a click or Space calls onToggle, and the owner
 * answers with setSelection(). That call updates the picker, the accessible description and the
 * painting.
 */
#include "AppView/Screens/Benchmarks/AccuracyBenchCard.h"

#include "AppView/ViewModels/Benchmarks/AccuracyBenchText.h"
#include "Shared/Localized.h"
#include "Theme/Components/Popup.h"
#include "Theme/ContinuousShape.h"
#include "Theme/FocusRing.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shared by the layout and paintEvent(), which must agree: the box is painted from x = 10 to 24,
// and the text starts at 10 + 14 + 8 = 32.
constexpr int kPadding = 10;
constexpr qreal kRadius = 7;
constexpr int kBox = 14;
constexpr int kBoxGap = 8;

QList<PopupOption> sampleOptions()
{
    QList<PopupOption> options;
    for (const auto& [value, label] : AccuracyBenchText::sampleSizeOptions())
        options.append({QVariant::fromValue(value), label});
    return options;
}

}

AccuracyBenchCard::AccuracyBenchCard(const BenchmarkCatalogEntry& entry, std::function<void()> onToggle,
                                     std::function<void(qint64)> onSampleSize, QWidget* parent)
    : QWidget(parent), entryKey(entry.key), onToggle(std::move(onToggle))
{
    // The card takes focus by Tab but not by a click, so the focus ring appears for keyboard users
    // only.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(entry.displayName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding + kBox + kBoxGap, kPadding, kPadding, kPadding);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignTop);

    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* name = new ThemeText(entry.displayName, themeFont(12.5, QFont::Medium), themeColor(&VORNTheme::text));
    name->setLines(ThemeText::Lines::single);
    auto* category = new ThemeText(entry.category, themeFont(10.5), themeColor(&VORNTheme::textTertiary));
    category->setLines(ThemeText::Lines::single);
    names->addWidget(name);
    names->addWidget(category);
    column->addLayout(names);

    sampleLine = new QWidget;
    auto* line = new QHBoxLayout(sampleLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* label = new ThemeText(localized("bench.accuracy.card.samples_label", "Samples:",
                                          "Inline label next to the per-benchmark sample-size dropdown"),
                                themeFont(10.5), themeColor(&VORNTheme::textTertiary));
    label->setLines(ThemeText::Lines::single);
    // Starts on the third option, so the list must hold at least three; setSelection() puts the
    // real size in. onSampleSize is called without a check and must not be empty, while onToggle
    // may be.
    samples = new Popup(QVariant::fromValue(qint64(AccuracyBenchText::sampleSizeOptions().at(2).first)), QString(),
                        sampleOptions(),
                        [onSampleSize = std::move(onSampleSize)](const QVariant& value) {
                            onSampleSize(value.toLongLong());
                        },
                        90);
    line->addWidget(label);
    line->addWidget(samples);
    line->addStretch(1);
    column->addWidget(sampleLine);
    sampleLine->hide();
}

// The size is set before the early return, so a new size reaches the picker even when the
// selection is unchanged. The repaint comes after it, because painting depends on the selection
// and not on the size.
void AccuracyBenchCard::setSelection(bool isSelected, qint64 sampleSize)
{
    samples->setSelection(QVariant::fromValue(sampleSize));
    if (isSelected == selected)
        return;
    selected = isSelected;
    sampleLine->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

void AccuracyBenchCard::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the 0.5-pixel pen falls outside the path, so an inset of 0.25 keeps the whole
    // outline inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QPainterPath shape = continuousRoundedRect(frame, kRadius);
    if (selected)
        painter.fillPath(shape, theme.controlBg);
    painter.setPen(QPen(selected ? theme.inputBorder : theme.groupBorder, 0.5));
    painter.drawPath(shape);

    // The check box, centred on the name's line.
    const QRectF box(kPadding, kPadding + 1, kBox, kBox);
    // Inset by half of the 1-pixel pen: the path is 13 wide, and its outline fills the 14-pixel
    // box exactly.
    const QPainterPath boxShape = continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5);
    if (selected) {
        painter.fillPath(boxShape, theme.accent);
        SymbolIcon::paint(painter, QStringLiteral("checkmark"), box.adjusted(2, 2, -2, -2), theme.accentText);
    } else {
        painter.fillPath(boxShape, theme.inputBg);
        painter.setPen(QPen(theme.inputBorder, 1));
        painter.drawPath(boxShape);
    }
    // Painted last so the card's fill and outline cannot cover it.
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), kRadius);
}

// Acts on release inside the card, so dragging off it before letting go cancels the click.
void AccuracyBenchCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onToggle)
        onToggle();
}

void AccuracyBenchCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && onToggle) {
        onToggle();
        return;
    }
    // Other keys, and Space without a callback, go to QWidget, which leaves them for the parent.
    QWidget::keyPressEvent(event);
}
