/*
 * Lays out a caption, a large figure and an optional third line, and paints a rounded card behind
 * them. After construction only the figure can change, through setValue; the caption, the third
 * line and the accent stay as they were given.
 */
#include "AppView/Screens/Status/StatTile.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

ThemeText* centred(const QString& text, const QFont& font, ThemeColor color)
{
    auto* made = new ThemeText(text, font, std::move(color));
    made->setAlignment(Qt::AlignHCenter);
    return made;
}

}

StatTile::StatTile(const QString& label, const QString& value, const std::optional<QString>& sub, AccentRole role,
                   QWidget* parent)
    : QWidget(parent)
{
    QFont valueFont = themeFont(22, QFont::DemiBold);
    valueFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    caption = centred(label, themeCapsFont(11, QFont::Medium, 0.6), themeColor(&VORNTheme::textSecondary));
    figure = centred(value, valueFont, accentColor(role));
    figure->setLines(ThemeText::Lines::single);
    figure->setElideMode(Qt::ElideNone);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    // This stretch and its twin at the end share the spare height, which keeps the texts in the
    // middle of the card.
    column->addStretch(1);
    column->addWidget(caption);
    column->addWidget(figure);
    // The third line is made only when given and no pointer to it is kept, so it cannot be changed
    // later.
    if (sub)
        column->addWidget(centred(*sub, themeFont(11), themeColor(&VORNTheme::textTertiary)));
    column->addStretch(1);
    setMinimumHeight(96);
    // Equal shares of the row whatever the figures' widths.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Layouts consult heightForWidth only when the policy carries this flag. With it, a caption
    // that wraps in a narrow tile can claim more height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StatTile::setValue(const QString& value)
{
    figure->setText(value);
}

QString StatTile::label() const
{
    return caption->text();
}

QString StatTile::value() const
{
    return figure->text();
}

// The dot colours go through readableColor because they are used for text here; the neutral role
// takes the normal text colour as it is.
ThemeColor StatTile::accentColor(AccentRole role)
{
    switch (role) {
    case AccentRole::neutral: return themeColor(&VORNTheme::text);
    case AccentRole::success: return readableColor(&VORNTheme::greenDot);
    case AccentRole::warning: return readableColor(&VORNTheme::amberDot);
    case AccentRole::danger: return readableColor(&VORNTheme::redDot);
    }
    // Reached only by a value outside the enumeration, which then looks neutral.
    return themeColor(&VORNTheme::text);
}

// Qt paints child widgets after their parent, so the card lies behind the texts. The palette is
// read at each paint.
void StatTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), vornTheme().groupBg);
}
