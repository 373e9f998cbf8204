#include "Theme/Components/PinnedBanner.h"

#include "Theme/Components/MessageBanner.h"
#include "Theme/Components/TextInput.h"
#include "Theme/OptionalText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/ThinScrollBars.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

PinnedBanner::PinnedBanner(QWidget* parent)
    : QWidget(parent), scroller(new QScrollArea), content(new QWidget), column(new QVBoxLayout(content))
{
    setObjectName(QStringLiteral("pinned-banner"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    useVerticalScrolling(scroller);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidget(content);
    content->setAutoFillBackground(false);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroller);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
    hide();
}

void PinnedBanner::setHeightCap(int height)
{
    if (height == heightCap)
        return;
    heightCap = height;
    updateGeometry();
}

int PinnedBanner::wholeHeight(int width) const
{
    if (column->isEmpty())
        return 0;
    const int wrapped = column->totalHeightForWidth(width);
    return wrapped >= 0 ? wrapped : column->totalSizeHint().height();
}

int PinnedBanner::heightForWidth(int width) const
{
    return std::min(wholeHeight(width), std::max(heightCap, 0));
}

void PinnedBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showScrollBarOnlyPastTheCap();
}

void PinnedBanner::showScrollBarOnlyPastTheCap()
{
    // Messages that fit keep the whole width: a scroll bar left over from a
    // narrower or shorter size would take room beside them, wrap them to one
    // more line and cut their box, which then scrolls inside a banner it fits.
    scroller->setVerticalScrollBarPolicy(wholeHeight(width()) > height() ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
}

bool PinnedBanner::hasHeightForWidth() const
{
    return true;
}

QSize PinnedBanner::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : column->sizeHint().width();
    return {column->sizeHint().width(), heightForWidth(width)};
}

QSize PinnedBanner::minimumSizeHint() const
{
    return {0, 0};
}

void PinnedBanner::paintEvent(QPaintEvent*)
{
    // Laid over a page, the banner hides what scrolls under it; its edge
    // tells the row cut under it from broken text.
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.fillRect(rect(), theme.windowBg);
    if (height() > 0)
        painter.fillRect(QRect(0, height() - 1, width(), 1), theme.groupBorder);
}

PinnedBanner* PinnedBanner::serving(const QWidget* widget)
{
    for (const QWidget* ancestor = widget ? widget->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget()) {
        auto* banner = ancestor->findChild<PinnedBanner*>(QString(), Qt::FindDirectChildrenOnly);
        // The banner's own boxes are shown by it, not posted to it.
        if (banner && !banner->isAncestorOf(widget))
            return banner;
    }
    return nullptr;
}

void PinnedBanner::post(const QObject* poster, const Messages& messages, std::function<void()> dismiss)
{
    if (!hasText(messages.error) && !hasText(messages.success)) {
        withdraw(poster);
        return;
    }
    if (dismiss)
        dismissers.insert(poster, std::move(dismiss));
    else
        dismissers.remove(poster);
    if (!posted.contains(poster)) {
        order.append(poster);
        connect(poster, &QObject::destroyed, this, [this, poster] { withdraw(poster); });
    } else if (posted.value(poster) == messages) {
        return;
    }
    posted.insert(poster, messages);
    scheduleRebuild();
}

void PinnedBanner::withdraw(const QObject* poster)
{
    dismissers.remove(poster);
    if (!posted.remove(poster))
        return;
    order.removeOne(poster);
    disconnect(poster, &QObject::destroyed, this, nullptr);
    // A poster that is replaced posts its successor's text before it goes: the
    // dismissal of a text that is still posted a moment later is kept.
    QTimer::singleShot(0, this, &PinnedBanner::forgetGoneDismissals);
    scheduleRebuild();
}

void PinnedBanner::dismiss(const QString& error)
{
    // A poster that owns its error ends it (and posts anew if it fails anew);
    // until it does, it shows here no more. Any other text is hidden while posted.
    QList<std::function<void()>> owners;
    bool unowned = false;
    for (const QObject* poster : std::as_const(order)) {
        Messages& messages = posted[poster];
        if (messages.error != error)
            continue;
        if (!dismissers.contains(poster)) {
            unowned = true;
            continue;
        }
        owners << dismissers.value(poster);
        messages.error.reset();
    }
    if (unowned)
        dismissed.insert(error);
    scheduleRebuild();
    for (const std::function<void()>& end : owners)
        end();
}

void PinnedBanner::scheduleRebuild()
{
    // Once per turn: footers come and go in bursts, and a window that closes
    // withdraws them all while its children are being taken down.
    if (rebuildPending)
        return;
    rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending = false;
        rebuild();
    });
}

void PinnedBanner::forgetGoneDismissals()
{
    for (auto it = dismissed.begin(); it != dismissed.end();) {
        const bool stillPosted = std::any_of(posted.cbegin(), posted.cend(),
                                             [&](const Messages& m) { return m.error == *it; });
        it = stillPosted ? std::next(it) : dismissed.erase(it);
    }
}

QStringList PinnedBanner::shownErrors() const
{
    QStringList errors;
    for (const QObject* poster : order) {
        const std::optional<QString>& error = posted.value(poster).error;
        if (hasText(error) && !dismissed.contains(*error) && !errors.contains(*error))
            errors << *error;
    }
    return errors;
}

QStringList PinnedBanner::shownSuccesses() const
{
    QStringList successes;
    for (const QObject* poster : order) {
        const std::optional<QString>& success = posted.value(poster).success;
        if (hasText(success) && !successes.contains(*success))
            successes << *success;
    }
    return successes;
}

QSet<QString> PinnedBanner::refusedFields() const
{
    QSet<QString> fields;
    for (const Messages& messages : posted) {
        if (!messages.field.isEmpty() && hasText(messages.error) && !dismissed.contains(*messages.error))
            fields.insert(messages.field);
    }
    return fields;
}

void PinnedBanner::addBox(QWidget* box)
{
    column->addWidget(box);
    // Shown now, not on Qt's later turn: the banner is measured (and placed)
    // right after this rebuild, and a box still hidden would count as nothing.
    box->show();
}

void PinnedBanner::rebuild()
{
    // Every time, not only when the set changed: a page rebuilt while its
    // error's footer was being replaced made its inputs in between, unmarked.
    if (parentWidget())
        TextInput::markRefused(parentWidget(), refusedFields());
    // Later: a Dismiss click is still being handled by the box it removes.
    while (QLayoutItem* item = column->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const QStringList errors = shownErrors();
    for (const QString& error : errors) {
        auto* banner = new MessageBanner(error, std::nullopt, this);
        banner->setDismiss([this, error] { dismiss(error); });
        addBox(banner);
    }
    for (const QString& success : shownSuccesses())
        addBox(new MessageBanner(std::nullopt, success, this));
    const bool any = column->count() > 0;
    column->setContentsMargins(0, 0, 0, any ? bottomGap : 0);
    scroller->verticalScrollBar()->setValue(0);
    showScrollBarOnlyPastTheCap();
    setVisible(any);
    updateGeometry();
    emit shownChanged();
}
