/*
 * Shows a row of chips for a list of numbers and reports presses, while the owner decides which
 * are chosen. A press undoes the chip's own toggling and calls onToggle; the owner then calls
 * setSelection with the outcome. Several chips may be chosen at once, as nothing here makes them
 * exclusive.
 */
#include "AppView/Screens/Benchmarks/BenchChipGroup.h"

#include "Theme/ContinuousShape.h"
#include "Theme/FocusRing.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace {

// One chip: its label on an accent fill while chosen, on the hover colour otherwise.
class Chip : public QAbstractButton {
public:
    Chip(const QString& label, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        setFont(themeFont(11.5, QFont::Medium));
        // Reached with Tab but not by a mouse press, so a click leaves the keyboard focus and its
        // ring where they were.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : 0.5);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), isChecked() ? theme.accent : theme.hoverBg);
        painter.setPen(isChecked() ? theme.accentText : theme.text);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            paintFocusRing(painter, QRectF(rect()), 6);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!clickOnEnter(*this, event))
            QAbstractButton::keyPressEvent(event);
    }
};

}

BenchChipGroup::BenchChipGroup(const QList<qint64>& options, std::function<QString(qint64)> format,
                               std::function<void(qint64)> onToggle, QWidget* parent)
    : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    for (const qint64 option : options) {
        auto* chip = new Chip(format(option));
        // The number itself is kept on the chip, since setSelection cannot read it back from the
        // formatted label.
        chip->setProperty("value", QVariant::fromValue(option));
        // The caller owns the choice: a press asks for the change and the
        // chip shows what the caller then sets.
        connect(chip, &QAbstractButton::clicked, this, [chip, option, onToggle] {
            // The clicked signal comes after Qt has flipped the chip, so this flips it back. It
            // must precede onToggle: a setSelection made inside that call would otherwise be
            // undone.
            chip->setChecked(!chip->isChecked());
            onToggle(option);
        });
        line->addWidget(chip);
        chipList.append(chip);
    }
}

void BenchChipGroup::setSelection(const QSet<qint64>& selection)
{
    // setChecked does not emit clicked, so this cannot call onToggle again. An empty selection
    // unchecks every chip, and numbers without a chip are ignored.
    for (QAbstractButton* chip : chipList)
        chip->setChecked(selection.contains(chip->property("value").toLongLong()));
}
