#include "AppView/ContentScaffold.h"

#include "AppView/Screens/Common/LayoutSlot.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/ThinScrollBars.h"

#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int maxScreenWidth = 720;

}

ContentScaffold::ContentScaffold(QWidget* parent)
    : QWidget(parent),
      titleText(new ThemeText(QString(), themeFont(20, QFont::Bold), themeColor(&VORNTheme::text))),
      subtitleText(new ThemeText(QString(), themeFont(12), themeColor(&VORNTheme::textSecondary))),
      banner(new PinnedBanner(this)),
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
    new QVBoxLayout(plainHost);
    plainHost->layout()->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(scroller);
    stack->addWidget(plainHost);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(header);
    // The banner lines up with the screen's column: at most as wide, centred.
    bannerLine = new QHBoxLayout;
    bannerLine->setContentsMargins(0, 0, 0, 0);
    banner->setMaximumWidth(maxScreenWidth);
    bannerLine->addStretch(0);
    bannerLine->addWidget(banner, 100);
    bannerLine->addStretch(0);
    outer->addLayout(bannerLine);
    outer->addLayout(stack, 1);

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
    followScrollBar(nullptr);
    delete scroller->takeWidget();
    LayoutSlot::clear(plainHost->layout());
    current = screen;
    shownSection = section;
    shownLayout = section == AppSection::logs ? Layout::logs : ownsScrollView ? Layout::ownsScroll : Layout::scroll;
    switch (shownLayout) {
    case Layout::logs:
        plainHost->layout()->addWidget(column(screen, 18, true));
        stack->setCurrentWidget(plainHost);
        break;
    case Layout::ownsScroll:
        plainHost->layout()->addWidget(screen);
        stack->setCurrentWidget(plainHost);
        if (auto* own = screen->findChild<QScrollArea*>())
            followScrollBar(own->verticalScrollBar());
        break;
    case Layout::scroll:
        scroller->setWidget(column(screen, 36, false));
        scroller->widget()->setAutoFillBackground(false);
        scroller->verticalScrollBar()->setValue(0);
        stack->setCurrentWidget(scroller);
        followScrollBar(scroller->verticalScrollBar());
        break;
    }
}

void ContentScaffold::followScrollBar(QScrollBar* bar)
{
    if (followedBar)
        followedBar->removeEventFilter(this);
    followedBar = bar;
    if (bar)
        bar->installEventFilter(this);
    alignBanner();
}

void ContentScaffold::alignBanner()
{
    // The banner ends where the screen's content ends: short of a shown scroll bar.
    const int right = followedBar && followedBar->isVisibleTo(this) ? followedBar->width() : 0;
    bannerLine->setContentsMargins(0, 0, right, 0);
}

bool ContentScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == followedBar && (event->type() == QEvent::Show || event->type() == QEvent::Hide
                                   || event->type() == QEvent::Resize))
        alignBanner();
    return QWidget::eventFilter(watched, event);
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
