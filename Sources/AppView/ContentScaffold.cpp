#include "AppView/ContentScaffold.h"

#include "AppView/Screens/Common/LayoutSlot.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/Components/SectionHeader.h"
#include "Theme/FocusKeeper.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/ThinScrollBars.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QBoxLayout>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

constexpr int maxScreenWidth = 720;

}

ContentScaffold::ContentScaffold(QWidget* parent)
    : QWidget(parent),
      titleText(new ThemeText(QString(), themeFont(20, QFont::Bold), themeColor(&VORNTheme::text))),
      subtitleText(new ThemeText(QString(), themeFont(12), themeColor(&VORNTheme::textSecondary))),
      banner(new PinnedBanner(this)),
      roomWait(new QTimer(this)),
      stack(new QStackedLayout),
      scroller(new QScrollArea),
      plainHost(new QWidget),
      anchorDelay(new QTimer(this)),
      anchorAnimation(new QPropertyAnimation(this))
{
    titleText->setLines(ThemeText::Lines::single);
    subtitleText->setLines(ThemeText::Lines::single);
    titleText->setObjectName(QStringLiteral("content-title"));
    subtitleText->setObjectName(QStringLiteral("content-subtitle"));

    auto* header = new QWidget;
    auto* headerLines = new QVBoxLayout(header);
    headerLines->setContentsMargins(18, 20, 28, 12);
    headerLines->setSpacing(2);
    headerLines->addWidget(titleText);
    headerLines->addWidget(subtitleText);

    useVerticalScrolling(scroller);
    scroller->setAutoFillBackground(false);
    // Tab goes to the screen's controls; the scroll area itself would be a stop that shows nothing.
    scroller->setFocusPolicy(Qt::NoFocus);
    FocusKeeper::keepFocusInView(this);
    new QVBoxLayout(plainHost);
    plainHost->layout()->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(scroller);
    stack->addWidget(plainHost);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header);
    outer->addLayout(stack, 1);
    // Over the page, outside the layout: its coming and going moves nothing.
    connect(banner, &PinnedBanner::shownChanged, this, &ContentScaffold::placeBanner);
    scroller->installEventFilter(this);
    plainHost->installEventFilter(this);

    // The pointer is not an event source of its own while it rests: it is looked at.
    roomWait->setInterval(100);
    connect(roomWait, &QTimer::timeout, this, &ContentScaffold::fitRoomOnceThePointerMoves);
    anchorDelay->setSingleShot(true);
    anchorDelay->setInterval(60);
    connect(anchorDelay, &QTimer::timeout, this, &ContentScaffold::runAnchorScroll);
    anchorAnimation->setTargetObject(scroller->verticalScrollBar());
    anchorAnimation->setPropertyName("value");
    anchorAnimation->setDuration(250);
    anchorAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
}

QWidget* ContentScaffold::column(QWidget* screen, int bottomPadding, bool fillHeight)
{
    // The screen at most 720 wide, centred, at the top or filling the height.
    auto* host = new QWidget;
    auto* line = new QHBoxLayout(host);
    line->setContentsMargins(0, 0, 0, bottomPadding);
    line->setSpacing(0);
    screen->setMaximumWidth(maxScreenWidth);
    line->addStretch(0);
    line->addWidget(screen, 100, fillHeight ? Qt::Alignment() : Qt::AlignTop);
    line->addStretch(0);
    return host;
}

void ContentScaffold::setScreen(QWidget* screen, AppSection section, bool ownsScrollView)
{
    anchorDelay->stop();
    anchorAnimation->stop();
    anchorServed = nullptr;
    if (barPolicy && followedArea)
        followedArea->setVerticalScrollBarPolicy(*barPolicy);
    barPolicy.reset();
    followScrollArea(nullptr);
    delete scroller->takeWidget();
    LayoutSlot::clear(plainHost->layout());
    pageInset = 0;
    openedFor = 0;
    insetPage = nullptr;
    roomWait->stop();
    current = screen;
    // A control hidden, disabled or rebuilt under the keys hands them to one beside it, not to the search.
    FocusKeeper::keep(screen);
    shownSection = section;
    shownLayout = section == AppSection::logs ? Layout::logs : ownsScrollView ? Layout::ownsScroll : Layout::scroll;
    switch (shownLayout) {
    case Layout::logs:
        plainHost->layout()->addWidget(column(screen, 18, true));
        stack->setCurrentWidget(plainHost);
        if (QWidget* header = screenHeader()) {
            header->installEventFilter(this);
            addRoomBelow(header);
        }
        break;
    case Layout::ownsScroll:
        plainHost->layout()->addWidget(screen);
        stack->setCurrentWidget(plainHost);
        // It may put a new scroll view in place of the old one (a page of its own).
        screen->installEventFilter(this);
        followScrollArea(screen->findChild<QScrollArea*>());
        break;
    case Layout::scroll:
        scroller->setWidget(column(screen, 36, false));
        scroller->widget()->setAutoFillBackground(false);
        scroller->verticalScrollBar()->setValue(0);
        stack->setCurrentWidget(scroller);
        followScrollArea(scroller);
        break;
    }
}

void ContentScaffold::followScrollArea(QScrollArea* area)
{
    if (followedArea && followedArea != scroller)
        followedArea->removeEventFilter(this);
    if (followedArea)
        disconnect(followedArea->verticalScrollBar(), nullptr, this, nullptr);
    followedArea = area;
    keptValue.reset();
    if (area) {
        area->installEventFilter(this);
        area->verticalScrollBar()->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                [this](int, int maximum) { followKeptValue(maximum); });
        // The user's own scroll replaces it.
        connect(area->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { keptValue.reset(); });
    }
    placeBanner();
}

QScrollArea* ContentScaffold::pageScroller()
{
    // A screen with a scroll view of its own may make a new one for each of its pages.
    if (shownLayout == Layout::ownsScroll && current && !(followedArea && followedArea->isVisibleTo(this))) {
        const QList<QScrollArea*> areas = current->findChildren<QScrollArea*>();
        auto shown = std::find_if(areas.begin(), areas.end(), [this](QScrollArea* a) { return a->isVisibleTo(this); });
        if (shown != areas.end() && *shown != followedArea)
            followScrollArea(*shown);
    }
    return followedArea && followedArea->isVisibleTo(this) ? followedArea.data() : nullptr;
}

void ContentScaffold::placeBanner()
{
    QScrollArea* area = pageScroller();
    const QWidget* under = area ? area->viewport() : stack->currentWidget();
    if (!under)
        return;
    // The banner lines up with the screen's column: at most 720 wide, centred,
    // short of a shown scroll bar.
    QRect page(under->mapTo(this, QPoint(0, 0)), under->size());
    // A screen that does not scroll keeps its header, and the controls in it
    // (Logs: Lines, Reload, Copy), clear of the banner: the retry stays in
    // reach. The banner lies in the room below it (keepControlsClear).
    if (const QWidget* header = shownLayout == Layout::logs ? screenHeader() : nullptr)
        page.setTop(header->mapTo(this, QPoint(0, header->height())).y());
    // The room kept for a hidden scroll bar is the page's, not the banner's.
    if (area && !area->verticalScrollBar()->isVisibleTo(area))
        page.setWidth(page.width() - area->verticalScrollBar()->sizeHint().width());
    const int width = std::min(maxScreenWidth, page.width());
    banner->setHeightCap(std::max(96, page.height() / 3));
    const int height = banner->isVisibleTo(this) ? banner->heightForWidth(width) : 0;
    banner->setGeometry(page.x() + (page.width() - width) / 2, page.y(), width, height);
    banner->raise();
    keepPageUnderBanner(height);
    keepBarRoom();
    keepControlsClear(height);
}

void ContentScaffold::addRoomBelow(QWidget* header)
{
    auto* column = qobject_cast<QBoxLayout*>(current->layout());
    if (!column)
        return;
    bannerRoom = new QWidget;
    bannerRoom->setObjectName(QStringLiteral("bannerRoom"));
    bannerRoom->setFixedHeight(0);
    column->insertWidget(column->indexOf(header) + 1, bannerRoom);
}

void ContentScaffold::keepControlsClear(int bannerHeight)
{
    if (!bannerRoom)
        return;
    if (bannerRoom->maximumHeight() == bannerHeight) {
        roomWait->stop();
        return;
    }
    // The room moves the controls below it: not under a pointer resting on
    // them, where a click would land on another control than the one aimed at.
    if (!mayMoveUnderPointer(pointerOverControls()))
        return;
    roomWait->stop();
    bannerRoom->setFixedHeight(bannerHeight);
}

bool ContentScaffold::mayMoveUnderPointer(bool pointerOnIt)
{
    if (!pointerOnIt || pointerMoved)
        return true;
    if (!roomWait->isActive()) {
        restingAt = QCursor::pos();
        roomWait->start();
    }
    return false;
}

void ContentScaffold::fitRoomOnceThePointerMoves()
{
    const bool moved = QCursor::pos() != restingAt;
    const bool stillOn = bannerRoom ? pointerOverControls() : followedArea && pointerOver(followedArea);
    if (!moved && stillOn)
        return;
    roomWait->stop();
    pointerMoved = moved;
    placeBanner();
    pointerMoved = false;
}

bool ContentScaffold::pointerOverControls() const
{
    const QWidget* header = screenHeader();
    if (!header || !current->isVisible())
        return false;
    const QPoint at = current->mapFromGlobal(QCursor::pos());
    return current->rect().contains(at) && at.y() > header->geometry().bottom();
}

void ContentScaffold::keepBarRoom()
{
    // The page is laid out as wide with its scroll bar as without: room for
    // the bar is kept at its right while the bar is hidden, so nothing moves
    // sideways when it comes or goes.
    QScrollArea* area = followedArea && followedArea->isVisibleTo(this) ? followedArea.data() : nullptr;
    QWidget* page = area ? area->widget() : nullptr;
    if (!page || !page->layout())
        return;
    static const char* const ownRight = "vornOwnRightMargin";
    if (!page->property(ownRight).isValid())
        page->setProperty(ownRight, page->layout()->contentsMargins().right());
    QScrollBar* bar = area->verticalScrollBar();
    const int room = bar->isVisibleTo(area) ? 0 : bar->sizeHint().width();
    QMargins margins = page->layout()->contentsMargins();
    margins.setRight(page->property(ownRight).toInt() + room);
    if (margins != page->layout()->contentsMargins())
        page->layout()->setContentsMargins(margins);
}

void ContentScaffold::keepPageUnderBanner(int bannerHeight)
{
    // The page keeps its place on screen (its offset, room less scroll) while
    // the room is at least the banner's height, so nothing is out of reach
    // under it; the room shrinks only as far as that offset allows.
    QScrollArea* area = followedArea && followedArea->isVisibleTo(this) ? followedArea.data() : nullptr;
    QWidget* page = area ? area->widget() : nullptr;
    if (!page || !page->layout())
        return;
    QScrollBar* bar = area->verticalScrollBar();
    if (page != insetPage) {
        // A new page starts right below the banner.
        insetPage = page;
        pageInset = bannerHeight + bar->value();
        openedFor = bannerHeight;
        barPolicy.reset();
    }
    // A scroll still waiting for the range to allow it is where the page is.
    int offset = pageInset - keptValue.value_or(bar->value());
    // Room left blank by a banner that went is kept only while the pointer
    // is over the page, where closing it would move what the pointer is on.
    if (bannerHeight == 0 && offset > 0 && !pointerOver(area))
        offset = 0;
    offset = openRoom(offset, bannerHeight, area);
    const int room = std::max(bannerHeight, offset);
    // A page that fitted keeps its width: a scroll bar showing up for the room
    // would move it sideways. It still scrolls by the wheel.
    if (pageInset == 0 && room > 0 && !bar->isVisibleTo(area)) {
        barPolicy = area->verticalScrollBarPolicy();
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else if (room == 0 && barPolicy) {
        area->setVerticalScrollBarPolicy(*std::exchange(barPolicy, std::nullopt));
    }
    QMargins margins = page->layout()->contentsMargins();
    margins.setTop(room);
    page->layout()->setContentsMargins(margins);
    // Enough height to scroll by the room, however short the page.
    page->setMinimumHeight(room > 0 ? area->viewport()->height() + room : 0);
    pageInset = room;
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &relayout);
    const int kept = room - offset;
    bar->setValue(kept);
    // Near the page's end the room can be scrolled by only once the page's
    // own layout has grown it, which may come a turn later: the scroll
    // follows as soon as the range allows.
    keptValue = bar->value() == kept ? std::nullopt : std::optional<int>(kept);
}

int ContentScaffold::openRoom(int offset, int bannerHeight, const QScrollArea* area)
{
    // A banner that comes over a page hides what the user needs next (Start
    // Server in Stop's place): the page moves down below it, at once when
    // the pointer is off the page, else at its first move, so nothing moves
    // under a resting pointer. A page at its top (or below a blank strip)
    // then starts below the banner; a scrolled one shows below it what was
    // at the top of the view.
    if (bannerHeight == 0) {
        openedFor = 0;
        roomWait->stop();
        return offset;
    }
    if (bannerHeight <= openedFor) {
        roomWait->stop();
        return offset;
    }
    if (!mayMoveUnderPointer(pointerOver(area)))
        return offset;
    roomWait->stop();
    const int opened = offset >= 0 ? std::max(offset, bannerHeight) : offset + bannerHeight - openedFor;
    openedFor = bannerHeight;
    return opened;
}

void ContentScaffold::followKeptValue(int maximum)
{
    QScrollBar* bar = followedArea ? followedArea->verticalScrollBar() : nullptr;
    if (!bar || !keptValue || maximum < *keptValue)
        return;
    bar->setValue(*std::exchange(keptValue, std::nullopt));
}

QWidget* ContentScaffold::screenHeader() const
{
    return current ? current->findChild<SectionHeader*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool ContentScaffold::pointerOver(const QWidget* area)
{
    return area->rect().contains(area->mapFromGlobal(QCursor::pos()));
}

bool ContentScaffold::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool bar = followedArea && watched == followedArea->verticalScrollBar()
        && (type == QEvent::Show || type == QEvent::Hide);
    const bool moved = type == QEvent::Resize || type == QEvent::Move;
    const bool left = type == QEvent::Leave && watched == followedArea && pageInset > 0;
    if (bar || moved || left)
        placeBanner();
    // A new scroll view is shown once the event loop comes round: followed then.
    if (type == QEvent::LayoutRequest && watched == current && shownLayout == Layout::ownsScroll)
        QMetaObject::invokeMethod(this, &ContentScaffold::placeBanner, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void ContentScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

void ContentScaffold::scrollByPages(int pages)
{
    QScrollArea* area = pageScroller();
    if (!area)
        return;
    const auto action = pages > 0 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub;
    for (int page = 0; page < std::abs(pages); ++page)
        area->verticalScrollBar()->triggerAction(action);
}

int ContentScaffold::pageKeyStep(const QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier)
        return 0;
    return event->key() == Qt::Key_PageDown ? 1 : event->key() == Qt::Key_PageUp ? -1 : 0;
}

void ContentScaffold::keyPressEvent(QKeyEvent* event)
{
    // A screen without a scroll view of the page's own lets the keys through to here.
    if (const int pages = pageKeyStep(event)) {
        scrollByPages(pages);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContentScaffold::setTitles(const QString& title, const std::optional<QString>& subtitle)
{
    titleText->setText(title);
    subtitleText->setText(subtitle.value_or(QString()));
    subtitleText->setVisible(subtitle && !subtitle->isEmpty());
}

QString ContentScaffold::title() const
{
    return titleText->text();
}

QString ContentScaffold::subtitle() const
{
    return subtitleText->isVisibleTo(this) ? subtitleText->text() : QString();
}

void ContentScaffold::scrollToAnchor(const QString& anchor, std::function<void()> served)
{
    if (shownLayout != Layout::scroll || !current)
        return;
    pendingAnchor = anchor;
    anchorServed = std::move(served);
    anchorDelay->start();
}

void ContentScaffold::runAnchorScroll()
{
    std::function<void()> served = std::exchange(anchorServed, nullptr);
    if (QWidget* target = current ? current->findChild<QWidget*>(pendingAnchor) : nullptr) {
        scroller->widget()->layout()->activate();
        const int top = target->mapTo(scroller->widget(), QPoint(0, 0)).y();
        QScrollBar* bar = scroller->verticalScrollBar();
        anchorAnimation->stop();
        anchorAnimation->setStartValue(bar->value());
        anchorAnimation->setEndValue(qBound(bar->minimum(), top, bar->maximum()));
        anchorAnimation->start();
    }
    if (served)
        served();
}

void ContentScaffold::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), vornTheme().windowBg);
}
