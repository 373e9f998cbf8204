#pragma once

#include "AppView/AppSection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PinnedBanner;
class QHBoxLayout;
class QScrollBar;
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
// Between the title and the screen sits the screen's PinnedBanner: the errors
// and successes of the screen's footers and banners stay in view there while
// the content scrolls.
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
    PinnedBanner* pinnedBanner() const { return banner; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `fillHeight`: the screen takes the whole height (a screen without a scroll view of the page).
    QWidget* column(QWidget* screen, int bottomPadding, bool fillHeight);
    void runAnchorScroll();
    void followScrollBar(QScrollBar* bar);
    void alignBanner();

    ThemeText* titleText;
    ThemeText* subtitleText;
    PinnedBanner* banner;
    QHBoxLayout* bannerLine = nullptr;
    QPointer<QScrollBar> followedBar;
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
