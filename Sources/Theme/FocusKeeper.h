#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>

#include <utility>

class QScrollBar;
class QWidget;

// Keeps the keyboard focus inside one area of the window (a screen or a page)
// while that area rebuilds itself. When the focused control is hidden,
// disabled or rebuilt away, Qt hands the focus to the next widget of the
// window's chain, far from where the user was (often the sidebar's search);
// the keeper parks it on the area instead and, once the area is rebuilt, gives
// it to the control that matches the lost one (the same kind with the same
// text), else to its stand-in (a card's actions to the chip it shows), else to
// the new control of its kind in its place (a picker rebuilt showing its new
// choice), else to the closest control in view in the same row, else section
// (the field beside a button); never leaves it on the area itself, which shows
// no focus. A control disabled under the keys lends them to the control beside
// it, in view in its own section (never another section's, nor one out of
// view; with none, the area holds them), and takes them back when it is enabled again, unless the user typed or
// moved them meanwhile; one enabled again at once (Run turning into Cancel)
// keeps them. A control that removes its row never hands the keys to another
// row's remover: a second key press would remove that row too; they go to the
// next control in reading order that removes nothing, else to the area's first
// such control. Giving the keys never scrolls the page: what is under the
// pointer stays where it is (only Tab to a control wholly out of view scrolls
// it in, see keepFocusInView). When a dialog opened from the area closes, the
// focus comes back to the control it left, or to the one in its place. An area
// inside another with a keeper of its own is looked after by its own.
class FocusKeeper : public QObject {
    Q_OBJECT
public:
    explicit FocusKeeper(QWidget* area);
    // A keeper for `area`, unless it has one.
    static void keep(QWidget* area);

    // The area's focusable controls in reading order (the order of its layouts).
    static QList<QWidget*> controls(QWidget* area);
    // Tab follows reading order through the area's controls.
    static void orderTabs(QWidget* area);
    // `control` removes the row it stands in (a delete or cancel button).
    static void markRemover(QWidget* control);
    // When the controls of `part` go (a card rebuilt without its actions), the
    // keys go to the control of the same kind and label as `standIn`.
    static void markStandIn(QWidget* part, QWidget* standIn);
    // The window's keys are on a control inside `area` (it is active or not).
    static bool holdsKeys(const QWidget* area);
    // Gives the keys to the first control of `area` that removes nothing, in
    // view; false when it has none.
    static bool focusFirstControl(QWidget* area);

    // Scrolls `control` into view in every scroll area around it.
    static void bringIntoView(QWidget* control);
    // A control of `area` that the user moves the keys to (Tab, Shift+Tab)
    // while it is wholly out of view is scrolled into view: a scroll area does
    // so for Tab within it, not for the keys coming from outside it (Shift+Tab
    // from the sidebar lands on the last control).
    static void keepFocusInView(QWidget* area);

    // The area rebuilt itself: a parked focus goes to its control now.
    void restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Identity {
        QPointer<QWidget> control;
        QString kind;
        QString label;
        qsizetype place = -1;
        qsizetype kindPlace = -1;  // among the area's controls of its kind
        bool remover = false;
        QString standInKind;
        QString standInLabel;
        QList<QPointer<QWidget>> around;  // the area's controls in reading order when it had the keys
        QList<QPointer<QWidget>> groups;  // the widgets around it, innermost first: its row, its section…
    };

    void focusMoved(QWidget* old, QWidget* now);
    // Holds the keys on the area for a moment, until restore() finds the control for them.
    void park();
    // Gives the keys to `control` as the keeper's choice.
    void hand(QWidget* control);
    // Waits for `control`, disabled under the keys, to be enabled again (none: waits for nothing).
    void awaitBack(QWidget* control);
    // The control disabled under the keys is back: it takes them again, unless the user moved them.
    void giveBack();
    Identity identify(QWidget* control) const;
    QWidget* counterpart() const;
    QWidget* neighbourOfGone(const QList<QWidget*>& candidates) const;
    // How far from the lost control the keys may go: its section, or anywhere in the area.
    enum class Reach { section, area };
    QWidget* nearestInGroup(const QList<QWidget*>& candidates, Reach reach) const;
    // The first control in view in `group` that was not there when the lost one had the keys.
    QWidget* newcomerIn(const QWidget* group, const QList<QWidget*>& candidates) const;
    // The control that had the keys is still shown, disabled: it lends them.
    bool lentDisabled() const;
    QWidget* lendee() const;
    void putScrollBack();
    bool inArea(const QWidget* widget) const;
    // The control is this keeper's to look after, not an inner area's.
    bool keepsFor(const QWidget* control) const;
    static qsizetype kindOrdinal(const QList<QWidget*>& all, const QWidget* control);

    QWidget* area;
    Identity last;
    bool parked = false;
    bool dialogOpen = false;
    QPointer<QWidget> disabledAway;  // the control that lost the keys by being disabled
    QPointer<QWidget> handedTo;      // the control the keeper gave the keys to last
    bool giving = false;
    QList<std::pair<QPointer<QScrollBar>, int>> scrolled;  // the page's scroll when the keys were lost
    QPointer<QWidget> awayInDialog;  // the control that had the keys when a dialog of the area opened
};
