#include "Theme/Components/PinnedBannerLink.h"

#include "Shared/Log.h"
#include "Theme/Components/TextInput.h"
#include "Theme/OptionalText.h"

#include <QEvent>
#include <QWidget>

namespace {

// The text last written to the log. Screens rebuild their footers and banners
// on every change: one line per new text.
QString& lastLogged()
{
    static QString text;
    return text;
}

void logOnce(const std::optional<QString>& error)
{
    if (!hasText(error) || *error == lastLogged())
        return;
    lastLogged() = *error;
    qCWarning(lcUi).noquote() << "Vorn: shown error:" << *error;
}

// A dismissed error is over: the same text shown again is a new failure, logged again.
void forgetLogged(const std::optional<QString>& error)
{
    if (hasText(error) && *error == lastLogged())
        lastLogged().clear();
}

}

PinnedBannerLink::PinnedBannerLink(QWidget* owner, std::function<void(bool)> pinnedChanged)
    : QObject(owner), owner(owner), pinnedChanged(std::move(pinnedChanged))
{
    owner->installEventFilter(this);
}

PinnedBannerLink::~PinnedBannerLink()
{
    withdraw();
}

void PinnedBannerLink::setMessages(const PinnedBanner::Messages& next)
{
    logOnce(next.error);
    messages = next;
    if (banner)
        banner->post(owner, messages, dismiss);
    else if (owner->isVisible())
        attach();
}

void PinnedBannerLink::setDismiss(std::function<void()> action)
{
    dismiss = action ? [this, action = std::move(action)] {
        forgetLogged(messages.error);
        action();
    } : std::function<void()>();
    if (banner)
        banner->post(owner, messages, dismiss);
}

bool PinnedBannerLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner) {
        if (event->type() == QEvent::Show || (event->type() == QEvent::ParentChange && willShow()))
            attach();
        else if (event->type() == QEvent::Hide || event->type() == QEvent::ParentAboutToChange)
            withdraw();
    }
    return QObject::eventFilter(watched, event);
}

bool PinnedBannerLink::willShow() const
{
    // Put into a shown parent, a widget not hidden on purpose is shown next:
    // posting now lets a rebuilt footer take over its predecessor's message
    // (and its dismissal) in the same turn.
    const QWidget* parent = owner->parentWidget();
    return parent && parent->isVisible()
        && !(owner->testAttribute(Qt::WA_WState_ExplicitShowHide) && owner->isHidden());
}

void PinnedBannerLink::attach()
{
    PinnedBanner* serving = PinnedBanner::serving(owner);
    if (serving != banner)
        withdraw();
    banner = serving;
    if (banner)
        banner->post(owner, messages, dismiss);
    else if (owner->window() != owner && !owner->window()->findChild<PinnedBanner*>())
        // Shown where it sits, in a window without a banner (a sheet): the
        // error marks its field in the same window.
        TextInput::markRefused(owner->window(), hasText(messages.error) && !messages.field.isEmpty()
                                                    ? QSet<QString>{messages.field}
                                                    : QSet<QString>{});
    // The owner hears only a change; hiding (even while the window goes) tells it nothing.
    if (bool(banner) != pinned) {
        pinned = bool(banner);
        if (pinnedChanged)
            pinnedChanged(pinned);
    }
}

void PinnedBannerLink::withdraw()
{
    if (banner)
        banner->withdraw(owner);
    banner = nullptr;
}
