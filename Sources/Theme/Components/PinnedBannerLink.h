#pragma once

#include "Theme/Components/PinnedBanner.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Carries the messages of one widget to the PinnedBanner that serves it while
// the widget is shown, and takes them back when it is hidden or goes. Tells
// its owner whether the messages are pinned, so the owner shows them itself
// only when no banner does (a sheet, a widget on its own); there the error
// marks the input of its field in the owner's window. Each new error is
// written to the log in full, once.
class PinnedBannerLink : public QObject {
    Q_OBJECT
public:
    PinnedBannerLink(QWidget* owner, std::function<void(bool pinned)> pinnedChanged);
    ~PinnedBannerLink() override;

    void setMessages(const PinnedBanner::Messages& messages);
    // How the owner's error ends when the user dismisses it in the banner
    // (its view model forgets it); without one the banner only hides the text.
    void setDismiss(std::function<void()> dismiss);
    bool isPinned() const { return pinned; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void withdraw();
    bool willShow() const;

    QWidget* owner;
    std::function<void(bool)> pinnedChanged;
    PinnedBanner::Messages messages;
    std::function<void()> dismiss;
    QPointer<PinnedBanner> banner;  // while the owner is shown
    bool pinned = false;
};
