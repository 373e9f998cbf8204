#include "Theme/Components/SectionHeader.h"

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
    if (subtitleText && !subtitleText->isEmpty()) {
        subtitle = new ThemeText(*subtitleText, themeFont(11), themeColor(&VORNTheme::textTertiary));
        texts->addWidget(subtitle);
    }
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(28, 14, 28, 6);
    line->setSpacing(8);
    line->addLayout(texts, 1);
    if (trailing)
        line->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}
