/*
 * Shows a notice with a Stop button, driven by a view model that it owns. Showing the banner
 * starts the view model and hiding it stops it; the view model's changed signal leads to
 * showState, which copies the whole state into the widgets. The Stop button only passes the
 * request on, and its effect comes back along that same path.
 */
#include "AppView/Screens/Status/StatusLendingBanner.h"

#include "AppView/ViewModels/Status/StatusLendingBannerVM.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ReadableColor.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The banner's tinted card, its corners continuous.
class LendingCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), vornTheme().warningBg);
    }
};

}

// Hands over the default pause, so all the setup is in the other constructor.
StatusLendingBanner::StatusLendingBanner(AppServices& services, QWidget* parent)
    : StatusLendingBanner(services, StatusLendingBannerVM::defaultPollPeriod, parent)
{
}

// The view model is a child of the banner, so Qt deletes it along with the banner and the
// callbacks below can use it directly.
StatusLendingBanner::StatusLendingBanner(AppServices& services, std::chrono::milliseconds pollPeriod, QWidget* parent)
    : QWidget(parent)
    , vm(new StatusLendingBannerVM(services, pollPeriod, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(28, 12, 28, 0);
    outer->setSpacing(0);

    box = new LendingCard;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(14, 10, 14, 10);
    line->setSpacing(12);
    line->addWidget(new SymbolView(QStringLiteral("bolt.horizontal.circle"), 16, themeColor(&VORNTheme::warningText)),
                    0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    text = new ThemeText(QString(), themeFont(12.5), themeColor(&VORNTheme::warningText));
    // The error colour is matched against the card's warning background, on which this text is
    // drawn.
    error = new ThemeText(QString(), themeFont(11), readableColor(&VORNTheme::redDot, &VORNTheme::warningBg));
    texts->addWidget(text);
    texts->addWidget(error);
    line->addLayout(texts, 1);
    line->addSpacing(8);

    stop = new VORNButton(localized("status.prefill_lending.stop", "Stop",
                                    "Button that stops lending this computer to another computer's prefill"),
                          {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small},
                          [this] { vm->stopLending(); });
    line->addWidget(stop, 0, Qt::AlignVCenter);
    outer->addWidget(box);

    connect(vm, &StatusLendingBannerVM::changed, this, &StatusLendingBanner::showState);
    // Sets the initial state, as changed reports only what happens later. Until this call the card
    // would count as visible, with an empty sentence.
    showState();
}

// Runs when the banner itself comes on screen or leaves it with its screen; hiding the card inside
// does not trigger either event.
void StatusLendingBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    vm->start();
}

void StatusLendingBanner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    vm->stop();
}

void StatusLendingBanner::showState()
{
    // Hiding the card, not the banner: the banner stays "shown" so its poll
    // goes on while nothing is lent, and takes no space.
    const bool visible = vm->isVisible();
    box->setVisible(visible);
    // A hidden card drops out of the layout but the layout's margins remain, so the top margin has
    // to go to 0 as well.
    layout()->setContentsMargins(28, visible ? 12 : 0, 28, 0);
    // lending is dereferenced only while the notice is visible, since it may be empty otherwise.
    // The old sentence stays in the hidden card until the next visible state replaces it.
    if (visible)
        text->setText(StatusLendingBannerVM::text(*vm->lending()));
    error->setText(vm->stopError().value_or(QString()));
    // The line is hidden when there is no error, so that it takes no height under the sentence.
    error->setVisible(vm->stopError().has_value());
    // Disabled while a stop is under way, which prevents a second request; a later changed signal
    // enables it again.
    stop->setEnabled(!vm->isStopping());
}
