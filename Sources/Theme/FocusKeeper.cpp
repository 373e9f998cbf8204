#include "Theme/FocusKeeper.h"

#include "Theme/Components/SectionHeader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr char removerProperty[] = "vornRemovesItsRow";
constexpr char keptAreaProperty[] = "vornFocusKeeperArea";
constexpr char standInKindProperty[] = "vornStandInKind";
constexpr char standInLabelProperty[] = "vornStandInLabel";

bool isRemover(const QWidget* widget) { return widget->property(removerProperty).toBool(); }

QString kindOf(const QWidget* control) { return QString::fromLatin1(control->metaObject()->className()); }

QString labelOf(const QWidget* control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    return button && !button->text().isEmpty() ? button->text() : control->accessibleName();
}

// The program gives the keys without scrolling: the page stays where the user
// left it, so nothing moves under the pointer.
void giveKeys(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
}

bool inView(const QWidget* control) { return !control->visibleRegion().isEmpty(); }

bool isTabKey(const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// Scrolls a control that the user moved the keys to with Tab or Shift+Tab
// while it was wholly out of view into view. Qt hands the keys on with the
// same focus reason when the control that had them is hidden: only a focus
// that comes while a Tab key is being handled is the user's.
class InViewOnTab : public QObject {
public:
    explicit InViewOnTab(QWidget* area) : QObject(area), area(area) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isTabKey(*event) && !tabbing) {
            tabbing = true;
            QTimer::singleShot(0, this, [this] { tabbing = false; });
        }
        if (tabbing && event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            auto* control = static_cast<QWidget*>(watched);
            // Only a control wholly out of view: a click never lands on one, so nothing moves under the pointer.
            if (area->isAncestorOf(control) && !inView(control))
                FocusKeeper::bringIntoView(control);
        }
        return false;
    }

private:
    QWidget* area;
    bool tabbing = false;
};

// The values of the scroll bars around `widget`, to put back after Qt moved them.
QList<std::pair<QPointer<QScrollBar>, int>> scrollPositions(const QWidget* widget)
{
    QList<std::pair<QPointer<QScrollBar>, int>> positions;
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (const auto* scroller = qobject_cast<const QScrollArea*>(up))
            for (QScrollBar* bar : {scroller->verticalScrollBar(), scroller->horizontalScrollBar()})
                positions.append({bar, bar->value()});
    return positions;
}

// A section of a screen: the part that holds its own header (MCP, Web Search).
bool isSection(const QWidget* group)
{
    return group->findChild<SectionHeader*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

bool explicitlyHidden(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

// Disabled controls count for the Tab order only: Tab skips them while they
// are off, and one turned on (Download once a name is typed) is then reached
// in its place, not left out of the chain.
enum class Disabled { skip, keep };

void collect(const QLayout* layout, QList<QWidget*>& into, Disabled disabled);

void collect(QWidget* widget, QList<QWidget*>& into, Disabled disabled)
{
    if (explicitlyHidden(widget) || widget->isWindow())
        return;
    if ((widget->focusPolicy() & Qt::TabFocus) && (widget->isEnabled() || disabled == Disabled::keep))
        into.append(widget);
    if (widget->layout()) {
        collect(widget->layout(), into, disabled);
        return;
    }
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        collect(child, into, disabled);
}

void collect(const QLayout* layout, QList<QWidget*>& into, Disabled disabled)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, into, disabled);
        else if (const QLayout* inner = item->layout())
            collect(inner, into, disabled);
    }
}

}

FocusKeeper::FocusKeeper(QWidget* area)
    : QObject(area)
    , area(area)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusMoved);
    area->installEventFilter(this);
    area->setProperty(keptAreaProperty, true);
}

void FocusKeeper::keep(QWidget* area)
{
    if (!area->property(keptAreaProperty).toBool())
        new FocusKeeper(area);
}

QList<QWidget*> FocusKeeper::controls(QWidget* area)
{
    QList<QWidget*> found;
    if (area->layout())
        collect(area->layout(), found, Disabled::skip);
    return found;
}

void FocusKeeper::orderTabs(QWidget* area)
{
    QList<QWidget*> ordered;
    if (area->layout())
        collect(area->layout(), ordered, Disabled::keep);
    for (qsizetype i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1], ordered[i]);
}

void FocusKeeper::markRemover(QWidget* control)
{
    control->setProperty(removerProperty, true);
}

void FocusKeeper::markStandIn(QWidget* part, QWidget* standIn)
{
    part->setProperty(standInKindProperty, kindOf(standIn));
    part->setProperty(standInLabelProperty, labelOf(standIn));
}

void FocusKeeper::bringIntoView(QWidget* control)
{
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
        if (auto* scroller = qobject_cast<QScrollArea*>(up))
            scroller->ensureWidgetVisible(control, 8, 8);
}

void FocusKeeper::keepFocusInView(QWidget* area)
{
    new InViewOnTab(area);
}

bool FocusKeeper::holdsKeys(const QWidget* area)
{
    const QWidget* focused = area->window()->focusWidget();
    return focused && area->isAncestorOf(focused);
}

bool FocusKeeper::focusFirstControl(QWidget* area)
{
    const QList<QWidget*> all = controls(area);
    auto first = std::find_if(all.begin(), all.end(), [](QWidget* c) { return !isRemover(c) && inView(c); });
    if (first == all.end())
        first = std::find_if(all.begin(), all.end(), [](QWidget* c) { return !isRemover(c); });
    if (first == all.end())
        return false;
    giveKeys(*first);
    return true;
}

bool FocusKeeper::inArea(const QWidget* widget) const
{
    return widget && (widget == area || area->isAncestorOf(widget));
}

bool FocusKeeper::keepsFor(const QWidget* control) const
{
    // An area inside this one with a keeper of its own looks after its controls while it shows.
    for (const QWidget* up = control->parentWidget(); up && up != area; up = up->parentWidget())
        if (up->property(keptAreaProperty).toBool() && up->isVisible())
            return false;
    return inArea(control);
}

qsizetype FocusKeeper::kindOrdinal(const QList<QWidget*>& all, const QWidget* control)
{
    const QString kind = kindOf(control);
    qsizetype ordinal = 0;
    for (const QWidget* each : all) {
        if (each == control)
            return ordinal;
        if (kindOf(each) == kind)
            ++ordinal;
    }
    return -1;
}

FocusKeeper::Identity FocusKeeper::identify(QWidget* control) const
{
    Identity identity;
    identity.control = control;
    identity.kind = kindOf(control);
    identity.label = labelOf(control);
    for (const QWidget* up = control; up && up != area; up = up->parentWidget())
        if (up->property(standInKindProperty).isValid()) {
            identity.standInKind = up->property(standInKindProperty).toString();
            identity.standInLabel = up->property(standInLabelProperty).toString();
            break;
        }
    const QList<QWidget*> all = controls(area);
    identity.place = all.indexOf(control);
    identity.kindPlace = kindOrdinal(all, control);
    identity.remover = isRemover(control);
    for (QWidget* each : all)
        identity.around.append(each);
    for (QWidget* up = control->parentWidget(); up && up != area; up = up->parentWidget())
        identity.groups.append(up);
    identity.groups.append(area);
    return identity;
}

QWidget* FocusKeeper::counterpart() const
{
    const QList<QWidget*> candidates = controls(area);
    if (candidates.isEmpty())
        return nullptr;
    if (last.remover)
        return neighbourOfGone(candidates);
    const auto matching = [&](const QString& kind, const QString& label) -> QWidget* {
        for (QWidget* candidate : candidates)
            if (kindOf(candidate) == kind && labelOf(candidate) == label)
                return candidate;
        return nullptr;
    };
    if (QWidget* same = matching(last.kind, last.label))
        return same;
    if (QWidget* standIn = last.standInKind.isEmpty() ? nullptr : matching(last.standInKind, last.standInLabel))
        return standIn;
    // Rebuilt with another label (a picker showing its new choice): the control of its kind in its place.
    for (QWidget* candidate : candidates)
        if (kindOf(candidate) == last.kind && kindOrdinal(candidates, candidate) == last.kindPlace
            && !last.around.contains(candidate))
            return candidate;
    return neighbourOfGone(candidates);
}

QWidget* FocusKeeper::nearestInGroup(const QList<QWidget*>& candidates, Reach reach) const
{
    // The closest control in reading order within the innermost row or section of the lost one that still
    // has one in view (the field beside a button), else in the area; never one out of view, nor the sidebar.
    for (const QPointer<QWidget>& group : last.groups) {
        if (!group || !group->isVisible())
            continue;
        QWidget* nearest = nullptr;
        qsizetype distance = 0;
        for (qsizetype i = 0; i < last.around.size(); ++i) {
            QWidget* control = last.around.value(i).data();
            if (!control || !candidates.contains(control) || isRemover(control) || !inView(control)
                || !group->isAncestorOf(control))
                continue;
            const qsizetype d = std::abs(i - last.place);
            if (!nearest || d < distance) {
                nearest = control;
                distance = d;
            }
        }
        // None of its old neighbours is left there: a control that came in their place (Change for a path form).
        if (!nearest)
            nearest = newcomerIn(group, candidates);
        if (nearest)
            return nearest;
        if (reach == Reach::section && isSection(group))
            return nullptr;
    }
    return nullptr;
}

QWidget* FocusKeeper::newcomerIn(const QWidget* group, const QList<QWidget*>& candidates) const
{
    for (QWidget* control : candidates)
        if (group->isAncestorOf(control) && !last.around.contains(control) && !isRemover(control) && inView(control))
            return control;
    return nullptr;
}

QWidget* FocusKeeper::neighbourOfGone(const QList<QWidget*>& candidates) const
{
    if (!last.remover)
        if (QWidget* near = nearestInGroup(candidates, Reach::area))
            return near;
    const auto usable = [&](qsizetype i) -> QWidget* {
        QWidget* control = last.around.value(i).data();
        return control && candidates.contains(control) && !isRemover(control) ? control : nullptr;
    };
    for (qsizetype i = last.place + 1; i < last.around.size(); ++i)
        if (QWidget* control = usable(i))
            return control;
    // Nothing after it: the one before it; a removed row hands them to the
    // list's head instead (its Add button), never to the row above's fields.
    if (!last.remover)
        for (qsizetype i = last.place - 1; i >= 0; --i)
            if (QWidget* control = usable(i))
                return control;
    const auto firstKept = std::find_if(candidates.begin(), candidates.end(), [](QWidget* c) { return !isRemover(c); });
    return firstKept == candidates.end() ? candidates.first() : *firstKept;
}

void FocusKeeper::focusMoved(QWidget* old, QWidget* now)
{
    if (now && now->window() != area->window()) {
        // A dialog opened from the area takes the keys for a while.
        if (!dialogOpen && inArea(now->window()->parentWidget())) {
            dialogOpen = true;
            awayInDialog = inArea(old) && old != area ? old : nullptr;
        }
        return;
    }
    if (dialogOpen && now) {
        // Back from the dialog: the window's first control (or none) would take the keys.
        dialogOpen = false;
        QWidget* left = std::exchange(awayInDialog, nullptr);
        if (inArea(now) && now != area)
            return;
        if (left && left->isVisible() && left->isEnabled())
            hand(left);
        else
            park();
        return;
    }
    // Hidden or disabled under the focus, Qt hands the keys to the next control
    // of the chain, in the area or out of it: park, then restore.
    const bool lostByTheArea = old && inArea(old) && old != area && area->isVisible()
                               && (!old->isVisible() || !old->isEnabled()) && now != area;
    if (lostByTheArea && keepsFor(old)) {
        // Disabled, it waits to take them back; the one it lent them to does not take its place.
        if (old->isVisible() && (old != handedTo || !disabledAway))
            awaitBack(old);
        // Qt scrolls to the control it hands the keys to: the page goes back to where the user left it.
        if (!parked)
            scrolled = scrollPositions(area);
        park();
        return;
    }
    if (lostByTheArea || (now && now->property(keptAreaProperty).toBool()))
        return;  // an inner area's keeper looks after it
    if (inArea(now) && now != area) {
        parked = false;
        if (!giving)
            awaitBack(nullptr);  // moved by the user (a click, Tab): theirs
        last = identify(now);
    }
}

void FocusKeeper::hand(QWidget* control)
{
    giving = true;
    giveKeys(control);
    giving = false;
    if (handedTo)
        handedTo->removeEventFilter(this);
    handedTo = control;
    control->installEventFilter(this);
}

void FocusKeeper::awaitBack(QWidget* control)
{
    if (disabledAway)
        disabledAway->removeEventFilter(this);
    disabledAway = control;
    if (control)
        control->installEventFilter(this);
}

void FocusKeeper::giveBack()
{
    // Only while the keys are still where the keeper put them, untouched.
    QWidget* focused = area->window()->focusWidget();
    if (!disabledAway || !disabledAway->isVisible() || !disabledAway->isEnabled() || !inArea(disabledAway)
        || !(focused == area || (focused && focused == handedTo)))
        return;
    parked = false;
    QWidget* back = disabledAway;
    awaitBack(nullptr);
    hand(back);
}

void FocusKeeper::park()
{
    // The area holds the keys only until a control can take them: it draws no
    // focus and Tab from it would leave the area.
    parked = true;
    area->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, this, &FocusKeeper::restore);
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // Still parked when the area had no control to give the keys to: its next layout may bring one.
    if (watched == area && parked && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, &FocusKeeper::restore);
    // The control that was disabled under the keys is enabled again: they go back to it.
    if (watched == disabledAway && event->type() == QEvent::EnabledChange)
        QTimer::singleShot(0, this, &FocusKeeper::giveBack);
    // A key typed where the keeper put them makes them the user's.
    if (watched == handedTo && event->type() == QEvent::KeyPress)
        awaitBack(nullptr);
    return QObject::eventFilter(watched, event);
}

void FocusKeeper::restore()
{
    // The window's own focus widget: a hidden window or one under a dialog keeps it too.
    if (!parked || area->window()->focusWidget() != area)
        return;
    // The page goes back first to where the user left it (Qt scrolled to the
    // control of its chain): what is in view is judged where the user looks.
    putScrollBack();
    // A control that disabled itself and is back already (Run turning into Cancel) keeps the keys; one
    // still disabled lends them to the control beside it until it is enabled again.
    giveBack();
    if (parked)
        if (QWidget* control = lentDisabled() ? lendee() : counterpart()) {
            parked = false;
            hand(control);
        }
    putScrollBack();
    scrolled.clear();
}

void FocusKeeper::putScrollBack()
{
    for (const auto& [bar, value] : scrolled)
        if (bar)
            bar->setValue(value);
}

bool FocusKeeper::lentDisabled() const
{
    return disabledAway && disabledAway == last.control && disabledAway->isVisible() && !disabledAway->isEnabled();
}

QWidget* FocusKeeper::lendee() const
{
    // The control is still where it was, greyed: the keys stay beside it, in
    // its row, else in view in its section; never in another section or out
    // of view, where the next key would change a value the user cannot see.
    // With none there the area holds them until the control is enabled again.
    return nearestInGroup(controls(area), Reach::section);
}
