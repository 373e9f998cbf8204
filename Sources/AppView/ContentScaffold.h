#pragma once

#include "AppView/AppSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PinnedBanner;
class QKeyEvent;
class QScrollArea;
class QPropertyAnimation;
class QStackedLayout;
class QTimer;
class ThemeText;

// The frame around every screen of the right column: the title (and the
// subtitle line under it), then the screen in one of three layouts: the Logs
// screen at most 720 wide without a scroll view (it scrolls itself), a screen
// that owns its scroll view filling everything, or any other screen at most 720
// wide in a vertical scroll view that can be scrolled to a named anchor.
// The screen's PinnedBanner lies over the top of the screen's scroll view: the
// errors and successes of the screen's footers and banners stay in view there
// while the content scrolls, and nothing under the pointer moves when they
// come and go. The Logs screen, which does not scroll, gives the banner room
// of its own below its header, so it covers none of its controls; that room
// opens and closes while the pointer is not resting on what it moves. A page
// that scrolls gets room at its top as tall as the banner, and moves down
// below the banner as it comes: at once while the pointer is off the page,
// else at the pointer's first move, so nothing moves under a resting pointer
// and the banner hides none of the page for longer. Once the banner has gone,
// that room closes as soon as the pointer is off the page. The room of the
// page's scroll bar is kept while the bar is hidden, so the page does not
// shift sideways when the bar comes.
class ContentScaffold : public QWidget {
    Q_OBJECT
public:
    enum class Layout { logs, ownsScroll, scroll };

    explicit ContentScaffold(QWidget* parent = nullptr);

    // Shows `screen` (the scaffold takes it) for the section; the previous screen is deleted.
    void setScreen(QWidget* screen, AppSection section, bool ownsScrollView);
    QWidget* screen() const { return current; }
    Layout layout() const { return shownLayout; }
    AppSection section() const { return shownSection; }
    void setTitles(const QString& title, const std::optional<QString>& subtitle);
    QString title() const;
    QString subtitle() const;

    // Brings the child of the screen whose object name is `anchor` to the top of
    // the scroll view: after 60 ms, animated over 0.25 s; then calls `served`.
    // Only in the scrolling layout; otherwise nothing happens and `served` is not called.
    void scrollToAnchor(const QString& anchor, std::function<void()> served);
    QScrollArea* scrollArea() const { return scroller; }
    // Scrolls the shown page by `pages` pages (negative: up), as Page Down
    // and Page Up do wherever no control takes them.
    void scrollByPages(int pages);
    // 1 for Page Down, -1 for Page Up (without modifiers), else 0.
    static int pageKeyStep(const QKeyEvent* event);
    PinnedBanner* pinnedBanner() const { return banner; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `fillHeight`: the screen takes the whole height (a screen without a scroll view of the page).
    QWidget* column(QWidget* screen, int bottomPadding, bool fillHeight);
    void runAnchorScroll();
    void followScrollArea(QScrollArea* area);
    void placeBanner();
    void keepPageUnderBanner(int bannerHeight);
    void keepBarRoom();
    void keepControlsClear(int bannerHeight);
    // The page below the banner, once what is under the pointer may move; the page's offset then.
    int openRoom(int offset, int bannerHeight, const QScrollArea* area);
    void fitRoomOnceThePointerMoves();
    // Whether what the pointer is on may move now: it is not on it, or it has moved
    // since it came to rest (looked at every 100 ms until then).
    bool mayMoveUnderPointer(bool pointerOnIt);
    bool pointerOverControls() const;
    void followKeptValue(int maximum);
    QScrollArea* pageScroller();
    // The header of a screen without a scroll view, which the banner stays below.
    QWidget* screenHeader() const;
    // Below that header, the room the banner lies in, above the screen's controls.
    void addRoomBelow(QWidget* header);
    static bool pointerOver(const QWidget* area);

    ThemeText* titleText;
    ThemeText* subtitleText;
    PinnedBanner* banner;
    // The room kept at the top of the scrolled page (see keepPageUnderBanner).
    int pageInset = 0;
    // The banner's height the page has been moved down for.
    int openedFor = 0;
    // Set while a placement follows the pointer's first move off its resting place.
    bool pointerMoved = false;
    QPointer<QWidget> insetPage;
    // The scroll bar policy of a page that fitted, while the room keeps its bar hidden.
    std::optional<Qt::ScrollBarPolicy> barPolicy;
    // The scroll that keeps the page in place, while the range is still too short for it.
    std::optional<int> keptValue;
    QPointer<QScrollArea> followedArea;
    QPointer<QWidget> bannerRoom;
    // Where the pointer rests while the room waits for it to move.
    QPoint restingAt;
    QTimer* roomWait;
    QStackedLayout* stack;
    QScrollArea* scroller;
    QWidget* plainHost;
    QWidget* current = nullptr;
    AppSection shownSection = AppSection::status;
    Layout shownLayout = Layout::scroll;
    QTimer* anchorDelay;
    QPropertyAnimation* anchorAnimation;
    QString pendingAnchor;
    std::function<void()> anchorServed;
};
