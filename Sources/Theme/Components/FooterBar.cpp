/*
 * Builds a settings footer once from its hint, error and actions, and passes the error to a banner
 * link. The link calls back to say whether the error is pinned elsewhere, and the footer then
 * hides or shows its own copy. The given text is kept in full for the link, while the label shows
 * only the extracted reason.
 */
#include "Theme/Components/FooterBar.h"

#include "Net/ErrorReason.h"
#include "Theme/Components/HintLine.h"
#include "Theme/Components/PinnedBannerLink.h"
#include "Theme/OptionalText.h"
#include "Theme/PlainToolTip.h"
#include "Theme/ReadableColor.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

FooterBar::FooterBar(const std::optional<QString>& hintText, const std::optional<QString>& errorText,
                     const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent), given(errorText)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    // A footer without an error has its link too: in a window without a
    // banner, the footer that no longer carries an error takes its field's mark away.
    link = new PinnedBannerLink(this, [this](bool pinned) {
        // The error label is created further down and only for a non-empty error, so until then,
        // or without one, a call here does nothing.
        if (error)
            showErrorHere(!pinned);
    });
    link->setMessages({errorText, std::nullopt, QString()});
    const bool hasHint = hasText(hintText), hasError = hasText(errorText);
    // The link already exists at this point, so setErrorField() and setDismiss() work on an empty
    // footer too.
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
        // The stretch holds the actions at the trailing end even when there is no hint.
        line->addStretch(1);
        for (QWidget* action : actions)
            line->addWidget(action, 0, Qt::AlignVCenter);
        column->addWidget(actionLine);
    }
    if (hasError) {
        // The tooltip is set only when shortening changed the text; otherwise it would repeat the
        // label.
        const QString reason = errorReason(*errorText);
        error = new ThemeText(reason, themeFont(11), readableColor(&VORNTheme::redDot));
        error->setObjectName(QStringLiteral("footerError"));
        if (reason != *errorText)
            setToolTip(plainToolTip(*errorText));
        column->addWidget(error);
    }
}

void FooterBar::setErrorField(const QString& key)
{
    // The messages are passed as a set, so the original error goes along again with the key.
    link->setMessages({given, std::nullopt, key});
}

void FooterBar::setDismiss(std::function<void()> dismiss)
{
    link->setDismiss(std::move(dismiss));
}

// Needs a non-null error label, which its caller checks. For a footer with only an error, pinning
// takes the top margin from 8 to 0; with an action line it stays 8.
void FooterBar::showErrorHere(bool here)
{
    error->setVisible(here);
    // A footer that only carried the error keeps no padding of its own.
    if (!actionLine)
        layout()->setContentsMargins(14, here ? 8 : 0, 14, 0);
}

FooterBar::FooterBar(const std::optional<QString>& hint, const std::optional<QString>& error)
    : FooterBar(hint, error, QList<QWidget*>{})
{
}
