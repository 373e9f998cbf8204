/*
 * Stacks a tool button and a spinner in one fixed square and shows one of them, chosen at
 * construction. The loaded and loading states have no setter, so a change of state needs a new
 * widget; only the hover state changes later, through an event filter that redraws the icon.
 */
#include "AppView/Screens/Models/LoadToggle.h"

#include "Shared/Localized.h"
#include "Theme/Components/BareToolButton.h"
#include "Theme/Components/Spinner.h"
#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QStackedLayout>
#include <QToolButton>

namespace {

constexpr int side = 24;
constexpr qreal glyphPoints = 17;

}

LoadToggle::LoadToggle(bool isLoaded, bool isLoading, std::function<void()> onLoad, std::function<void()> onUnload,
                       QWidget* parent)
    : QWidget(parent)
    , isLoaded(isLoaded)
{
    setFixedSize(side, side);
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);

    toggle = new BareToolButton(0);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setFixedSize(side, side);
    toggle->setIconSize(QSize(side - 4, side - 4));
    toggle->setToolTip(label(isLoaded));
    toggle->setAccessibleName(label(isLoaded));
    toggle->setEnabled(!isLoading);
    toggle->setAttribute(Qt::WA_Hover);
    toggle->installEventFilter(this);
    // The state is captured by value, so the click action is fixed here. The callback that matches
    // it must be set, because calling an empty std::function throws.
    connect(toggle, &QToolButton::clicked, this,
            [isLoaded, onLoad = std::move(onLoad), onUnload = std::move(onUnload)] { (isLoaded ? onUnload : onLoad)(); });
    stack->addWidget(toggle);

    loadingSpinner = new Spinner(14);
    loadingSpinner->setToolTip(label(isLoaded));
    stack->addWidget(loadingSpinner);
    stack->setCurrentWidget(isLoading ? static_cast<QWidget*>(loadingSpinner) : toggle);
    showSymbol();
}

QString LoadToggle::symbol(bool isLoaded, bool isHovered)
{
    if (isLoaded)
        return isHovered ? QStringLiteral("eject.circle.fill") : QStringLiteral("checkmark.circle.fill");
    return isHovered ? QStringLiteral("arrow.up.circle.fill") : QStringLiteral("arrow.up.circle");
}

QString LoadToggle::label(bool isLoaded)
{
    return isLoaded ? localized("models.library.unload", "Unload", "Unloads the model")
                    : localized("models.library.load", "Load", "Loads the model");
}

bool LoadToggle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == toggle && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        isHovered = event->type() == QEvent::Enter;
        showSymbol();
    }
    // The hover event is only observed: it goes on to the base class, so the button still handles
    // it.
    return QWidget::eventFilter(watched, event);
}

void LoadToggle::showSymbol()
{
    const VORNTheme& theme = vornTheme();
    // Only an unloaded model without the pointer over it gets the secondary colour; a loaded one
    // keeps the full text colour.
    const QColor color = isLoaded || isHovered ? theme.text : theme.textSecondary;
    toggle->setIcon(SymbolIcon::pixmap(symbol(isLoaded, isHovered), glyphPoints, color, 2));
}
