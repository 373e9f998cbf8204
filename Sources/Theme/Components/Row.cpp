#include "Theme/Components/Row.h"

#include "Theme/OptionalText.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// An optional line of the text column: shown only when it has text, so an empty
// one leaves no gap.
void showOptional(ThemeText* line, const std::optional<QString>& text)
{
    line->setText(text.value_or(QString()));
    line->setVisible(hasText(text));
}

// The line keeps its room in the column while it is hidden.
void keepRoomWhenHidden(ThemeText* line)
{
    QSizePolicy kept = line->sizePolicy();
    kept.setRetainSizeWhenHidden(true);
    line->setSizePolicy(kept);
}

}

Row::Row(const std::optional<QString>& labelText, const std::optional<QString>& sublabelText,
         const std::optional<QString>& warningText, bool isLast, QWidget* trailing, QWidget* parent)
    : RowBase(isLast, parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(12);
    if (labelText) {
        // The text column is centred vertically against a taller trailing control.
        auto* textColumn = new QWidget;
        auto* column = new QVBoxLayout(textColumn);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        label = new ThemeText(*labelText, themeFont(13, QFont::Medium), themeColor(&VORNTheme::text));
        sublabel = new ThemeText(QString(), themeFont(11.5), themeColor(&VORNTheme::textSecondary));
        sublabel->setLines(ThemeText::Lines::wrap, 2);
        // Cut at two lines, the sublabel can still be read whole (a rule it states, say).
        sublabel->setToolTipWhenCut(true);
        warning = new ThemeText(QString(), themeFont(11.5), themeColor(&VORNTheme::warningText));
        column->addWidget(label);
        column->addWidget(sublabel);
        column->addWidget(warning);
        showOptional(sublabel, sublabelText);
        showOptional(warning, warningText);
        line->addWidget(textColumn, 1, Qt::AlignVCenter);
        line->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    }
    if (trailing)
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    if (!labelText)
        line->addStretch(1);
    setMinimumHeight(36);
}

void Row::setSublabel(const std::optional<QString>& text)
{
    if (sublabel)
        showOptional(sublabel, text);
}

void Row::setWarning(const std::optional<QString>& text)
{
    if (warning)
        showOptional(warning, text);
}

void Row::reserveWarningLine(const QStringList& warnings)
{
    if (!warning)
        return;
    keepRoomWhenHidden(warning);
    warning->reserveRoomFor(warnings);
}

void Row::keepSublabelRoom(int lines)
{
    if (!sublabel)
        return;
    keepRoomWhenHidden(sublabel);
    sublabel->reserveLines(lines);
}
