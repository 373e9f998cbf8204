/*
 * Shows one tool call as an indicator followed by a status line, all refilled by each display
 * call. The spinner and the mark take turns in front of the text according to isRunning, and the
 * query methods report what the row currently presents.
 */
#include "AskAI/Views/AskAIToolActivityRow.h"

#include "Theme/Components/Spinner.h"
#include "Theme/PlainToolTip.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"

#include <QHBoxLayout>

namespace {

constexpr qreal miniSpinner = 10;
constexpr qreal markSize = 12;

}

AskAIToolActivityRow::AskAIToolActivityRow(QWidget* parent)
    : QWidget(parent)
    , spinner(new Spinner(miniSpinner, themeColor(&VORNTheme::textSecondary), this))
    , mark(new SymbolView(QStringLiteral("magnifyingglass"), markSize, themeColor(&VORNTheme::textTertiary), this))
    , status(new ThemeText({}, themeFont(12), themeColor(&VORNTheme::textSecondary), this))
{
    status->setLines(ThemeText::Lines::single);
    status->setElideMode(Qt::ElideMiddle);
    // Ignoring the width hint keeps a long status from widening the panel; the stretch of 1 gives
    // the label the remaining width, and it elides to fit.
    status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addWidget(status, 1, Qt::AlignVCenter);
    // The 10-pixel spinner gets a 12-pixel box, the size given to the mark, so the text does not
    // shift when one replaces the other.
    spinner->setFixedSize(int(markSize), int(markSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString AskAIToolActivityRow::symbolFor(const AskAIToolActivity& activity)
{
    // Failure wins over kind: a failed search shows the triangle, not the magnifying glass.
    if (activity.failed)
        return QStringLiteral("exclamationmark.triangle");
    switch (activity.kind) {
    case AskAIToolActivity::Kind::search:
        return QStringLiteral("magnifyingglass");
    case AskAIToolActivity::Kind::read:
        return QStringLiteral("link");
    case AskAIToolActivity::Kind::screen:
        return QStringLiteral("camera.viewfinder");
    }
    // Reached only for a value outside the listed kinds. Having no default label lets compilers
    // warn when a new kind is not handled above.
    return {};
}

void AskAIToolActivityRow::display(const AskAIToolActivity& activity)
{
    spinner->setVisible(activity.isRunning);
    mark->setVisible(!activity.isRunning);
    mark->setSymbol(symbolFor(activity));
    mark->setColor(themeColor(activity.failed ? &VORNTheme::redDot : &VORNTheme::textTertiary));
    status->setText(activity.text());
    setToolTip(plainToolTip(activity.detail));
}

bool AskAIToolActivityRow::isSpinning() const
{
    return !spinner->isHidden();
}

QString AskAIToolActivityRow::symbol() const
{
    // The mark is given its symbol even while the call runs, so its hidden flag decides whether
    // there is one to report.
    return mark->isHidden() ? QString() : mark->symbol();
}

QString AskAIToolActivityRow::statusText() const
{
    return status->text();
}
