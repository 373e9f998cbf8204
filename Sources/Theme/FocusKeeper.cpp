#include "Theme/FocusKeeper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

constexpr char removerProperty[] = "vornRemovesItsRow";
constexpr char standInKindProperty[] = "vornStandInKind";
constexpr char standInLabelProperty[] = "vornStandInLabel";

bool isRemover(const QWidget* widget) { return widget->property(removerProperty).toBool(); }

QString kindOf(const QWidget* control) { return QString::fromLatin1(control->metaObject()->className()); }

QString labelOf(const QWidget* control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    return button && !button->text().isEmpty() ? button->text() : control->accessibleName();
}

// A control given the keys by the program is not scrolled to as Tab would: a
// focus out of view shows nowhere.
void giveKeys(QWidget* control)
{
    control->setFocus(Qt::OtherFocusReason);
    FocusKeeper::bringIntoView(control);
}

bool explicitlyHidden(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->testAttribute(Qt::WA_WState_Hidden);
}

void collect(const QLayout* layout, QList<QWidget*>& into);

void collect(QWidget* widget, QList<QWidget*>& into)
{
    if (explicitlyHidden(widget) || widget->isWindow())
        return;
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
        into.append(widget);
    if (widget->layout()) {
        collect(widget->layout(), into);
        return;
    }
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        collect(child, into);
}

void collect(const QLayout* layout, QList<QWidget*>& into)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, into);
        else if (const QLayout* inner = item->layout())
            collect(inner, into);
    }
}

}

FocusKeeper::FocusKeeper(QWidget* area)
    : QObject(area)
    , area(area)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusKeeper::focusMoved);
    area->installEventFilter(this);
}

QList<QWidget*> FocusKeeper::controls(QWidget* area)
{
    QList<QWidget*> found;
    if (area->layout())
        collect(area->layout(), found);
    return found;
}

void FocusKeeper::orderTabs(QWidget* area)
{
    const QList<QWidget*> ordered = controls(area);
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
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
        // Only a control wholly out of view: a click never lands on one, so nothing moves under the pointer.
        if (now && area->isAncestorOf(now) && now->visibleRegion().isEmpty())
            bringIntoView(now);
    });
}

bool FocusKeeper::holdsKeys(const QWidget* area)
{
    const QWidget* focused = area->window()->focusWidget();
    return focused && area->isAncestorOf(focused);
}

bool FocusKeeper::focusFirstControl(QWidget* area)
{
    const QList<QWidget*> all = controls(area);
    const auto first = std::find_if(all.begin(), all.end(), [](QWidget* c) { return !isRemover(c); });
    if (first == all.end())
        return false;
    giveKeys(*first);
    return true;
}

bool FocusKeeper::inArea(const QWidget* widget) const
{
    return widget && (widget == area || area->isAncestorOf(widget));
}

FocusKeeper::Identity FocusKeeper::identify(QWidget* control) const
{
    Identity identity;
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
    identity.remover = isRemover(control);
    for (QWidget* each : all)
        identity.around.append(each);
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
    return neighbourOfGone(candidates);
}

QWidget* FocusKeeper::neighbourOfGone(const QList<QWidget*>& candidates) const
{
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
            giveKeys(left);
        else
            park();
        return;
    }
    // Hidden or disabled under the focus, Qt hands the keys to the next control
    // of the chain, in the area or out of it: park, then restore.
    const bool lostByTheArea = old && inArea(old) && old != area && area->isVisible()
                               && (!old->isVisible() || !old->isEnabled()) && now != area;
    if (lostByTheArea) {
        disabledAway = old->isVisible() ? old : nullptr;
        if (disabledAway)
            disabledAway->installEventFilter(this);
        park();
        return;
    }
    if (inArea(now) && now != area) {
        parked = false;
        disabledAway = nullptr;
        last = identify(now);
    }
    // Left by the user (a click, Tab): theirs.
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
        QTimer::singleShot(0, this, &FocusKeeper::restore);
    return QObject::eventFilter(watched, event);
}

void FocusKeeper::restore()
{
    // The window's own focus widget: a hidden window or one under a dialog keeps it too.
    if (!parked || area->window()->focusWidget() != area)
        return;
    if (disabledAway) {
        if (!disabledAway->isVisible() || !inArea(disabledAway)) {
            disabledAway = nullptr;
        } else {
            if (!disabledAway->isEnabled())
                return;  // still busy: the keys wait on the area
            parked = false;
            giveKeys(std::exchange(disabledAway, nullptr));
            return;
        }
    }
    if (QWidget* control = counterpart()) {
        parked = false;
        giveKeys(control);
    }
}
