/*
 * Builds a section's title line by measuring the first baselines of the title and the trailing
 * view, then lowering one side until the two match.
 */
#include "Theme/Components/SectionHeader.h"

#include "Theme/FirstBaseline.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SectionHeader::SectionHeader(const QString& titleText, const std::optional<QString>& subtitleText, QWidget* trailing,
                             QWidget* parent)
    : QWidget(parent),
      title(new ThemeText(titleText, themeCapsFont(11, QFont::DemiBold, 0.6), themeColor(&VORNTheme::textSecondary)))
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(title);
    // A missing and an empty subtitle are treated alike: no widget is made, and the member stays
    // null, so users of subtitleText() must expect that.
    if (subtitleText && !subtitleText->isEmpty()) {
        subtitle = new ThemeText(*subtitleText, themeFont(11), themeColor(&VORNTheme::textTertiary));
        texts->addWidget(subtitle);
    }
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(28, 14, 28, 6);
    line->setSpacing(8);
    // The trailing view stands on the title's first baseline; whichever of the two
    // reaches higher above it sets the top.
    const int titleBaseline = firstBaseline(title);
    // Without a trailing view the difference is 0. With the title's baseline at 11 and the
    // trailing one at 16, the text block gets 5 and the trailing view -5: the offsets are
    // opposite, so at most one is positive.
    const int trailingBaseline = trailing ? firstBaseline(trailing) : titleBaseline;
    auto* textBlock = new QWidget;
    textBlock->setLayout(texts);
    addLowered(line, textBlock, trailingBaseline - titleBaseline, 1, Qt::AlignLeft);
    if (trailing)
        addLowered(line, trailing, titleBaseline - trailingBaseline, 0, Qt::AlignRight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}
