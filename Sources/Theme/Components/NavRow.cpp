/*
 * Lays out a navigation row and runs the stored action when the left button is released over it.
 * The release handler goes through activate(), the override of the base row's hook, so there is
 * one place that calls the action. Dimming touches only the opacity of the parts and plays no role
 * in activation.
 */
#include "Theme/Components/NavRow.h"

#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>

NavRow::NavRow(const QString& labelText, const std::optional<QString>& valueText, bool isLast, bool isDimmed,
               std::function<void()> action, QWidget* icon, QWidget* parent)
    : RowBase(isLast, parent),
      action(std::move(action)),
      icon(icon),
      label(new ThemeText(labelText, themeFont(13, QFont::Medium), themeColor(&VORNTheme::text))),
      value(new ThemeText(QString(), themeFont(12), themeColor(&VORNTheme::textSecondary))),
      chevron(new SymbolView(QStringLiteral("chevron.right"), 11, themeColor(&VORNTheme::textTertiary)))
{
    setHoverable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(labelText);
    label->setLines(ThemeText::Lines::single);
    value->setLines(ThemeText::Lines::single);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 8, 14, 8);
    line->setSpacing(10);
    if (icon) {
        // Mouse events over the icon go to the row, which handles the release itself.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon, 0, Qt::AlignVCenter);
    }
    line->addWidget(label, 0);
    // Takes up the spare width, which pushes the value and chevron to the right edge.
    line->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    line->addWidget(value, 0);
    line->addWidget(chevron, 0, Qt::AlignVCenter);
    setMinimumHeight(36);
    setValue(valueText);
    setDimmed(isDimmed);
}

void NavRow::setValue(const std::optional<QString>& text)
{
    value->setText(text.value_or(QString()));
    // Hidden when absent or empty, so the layout reserves neither width nor spacing for it.
    value->setVisible(text && !text->isEmpty());
}

void NavRow::setDimmed(bool on)
{
    dimmed = on;
    const qreal opacity = on ? 0.5 : 1.0;
    label->setOpacity(opacity);
    value->setOpacity(opacity);
    chevron->setOpacity(opacity);
    if (icon) {
        auto* effect = new QGraphicsOpacityEffect(icon);
        effect->setOpacity(opacity);
        // The icon takes ownership of an installed effect and deletes the one before it; null just
        // removes the old one. The new effect is then never installed, so it is deleted below
        // instead of lingering as a child of the icon.
        icon->setGraphicsEffect(on ? effect : nullptr);
        if (!on)
            delete effect;
    }
}

void NavRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even if the pointer has left it:
    // dragging off the row before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void NavRow::activate()
{
    // Calling an empty std::function would throw, so a row without an action does nothing.
    if (action)
        action();
}
