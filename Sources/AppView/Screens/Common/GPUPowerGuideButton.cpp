/*
 * Opens and closes a popover holding the GPU power guide from a small info button. Each opening
 * builds a new guide, asking the callback afresh why limits may not apply, and each close deletes
 * the window. The popover reports being hidden through a callback that clears `shown`, the flag
 * the next click checks to choose between closing and opening.
 */
#include "AppView/Screens/Common/GPUPowerGuideButton.h"

#include "AppView/Screens/Common/GPUPowerGuide.h"
#include "Shared/Localized.h"
#include "Theme/SymbolView.h"
#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScreen>

namespace {

// The popover's window: closes on a click outside, and says so.
class GuidePopover : public QWidget {
public:
    GuidePopover(QWidget* content, std::function<void()> closed, QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
        , closed(std::move(closed))
    {
        // The click that closes it is not passed on, so it does not reopen it at once.
        setAttribute(Qt::WA_NoMouseReplay);
        setAttribute(Qt::WA_DeleteOnClose);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, VORNThemeBinder::instance().theme().groupBg);
        setPalette(palette);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(content);
    }

protected:
    // Runs however the popover goes away, by a click outside or by close() from the button, so one
    // callback covers both.
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (closed)
            closed();
    }

private:
    std::function<void()> closed;
};

}

GPUPowerGuideButton::GPUPowerGuideButton(std::function<std::optional<QString>()> unsupported, QWidget* parent)
    : QToolButton(parent)
    , unsupported(std::move(unsupported))
{
    setObjectName(QStringLiteral("gpu-power-guide-button"));
    setAutoRaise(true);
    setCursor(Qt::ArrowCursor);
    setToolTip(localized("settings.gpu_power_guide.button", "How much does a limit save?",
                         "Tooltip of the button that opens the GPU power guide"));
    setAccessibleName(toolTip());
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(2, 2, 2, 2);
    auto* symbol = new SymbolView(QStringLiteral("info.circle"), 12, themeColor(&VORNTheme::textSecondary));
    // Lets clicks on the symbol fall through to the button, which it would otherwise cover.
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(symbol, 0, Qt::AlignCenter);
    setFixedSize(20, 20);
    connect(this, &QToolButton::clicked, this, &GPUPowerGuideButton::toggle);
}

void GPUPowerGuideButton::toggle()
{
    if (shown && panel) {
        panel->close();
        return;
    }
    shown = true;
    auto* guide = new GPUPowerGuide(unsupported ? unsupported() : std::nullopt);
    panel = new GuidePopover(guide, [this] { shown = false; }, this);
    // The size must be settled before the position is worked out, since both coordinates depend on
    // it.
    panel->adjustSize();
    // Above the button, its bottom edge towards it; below when there is no room.
    const QPoint anchor = mapToGlobal(QPoint(width() / 2, 0));
    // Centred on the button with a gap of 4: a 400 by 200 panel for an anchor at (500, 150) starts
    // at (300, -54). On a screen whose area begins at 0 that is too high, so the top moves to 4
    // below the button.
    QPoint topLeft(anchor.x() - panel->width() / 2, anchor.y() - panel->height() - 4);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (topLeft.y() < area.top())
            topLeft.setY(mapToGlobal(QPoint(0, height())).y() + 4);
        // std::clamp needs its upper bound to be no less than its lower one. On an area narrower
        // than the panel the right limit would fall left of the area, so std::max raises it and
        // the panel starts at the left edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - panel->width())));
    }
    panel->move(topLeft);
    panel->show();
}
