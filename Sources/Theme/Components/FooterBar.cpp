#include "Theme/Components/FooterBar.h"

#include "Theme/Components/HintLine.h"
#include "Theme/OptionalText.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FooterBar::FooterBar(const std::optional<QString>& hintText, const std::optional<QString>& errorText,
                     const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    const bool hasHint = hasText(hintText), hasError = hasText(errorText);
    if (!hasHint && !hasError && actions.isEmpty()) {
        column->setContentsMargins(0, 0, 0, 0);
        return;
    }
    column->setContentsMargins(14, 8, 14, 0);
    if (hasHint || !actions.isEmpty()) {
        actionLine = new QWidget(this);
        auto* line = new QHBoxLayout(actionLine);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        if (hasHint) {
            hint = new HintLine(*hintText, QStringLiteral("info.circle"));
            line->addWidget(hint, 0, Qt::AlignVCenter);
        }
        line->addStretch(1);
        for (QWidget* action : actions)
            line->addWidget(action, 0, Qt::AlignVCenter);
        column->addWidget(actionLine);
    }
    if (hasError) {
        error = new ThemeText(*errorText, themeFont(11), themeColor(&VORNTheme::redDot));
        column->addWidget(error);
    }
}

FooterBar::FooterBar(const std::optional<QString>& hint, const std::optional<QString>& error)
    : FooterBar(hint, error, QList<QWidget*>{})
{
}
