/*
 * Lays out a fixed-width dialog as one column: the title, the numbered steps, then a button row
 * that subclasses fill through addButton() and addSpace(). The height is not left to the window
 * system: fittedHeight() measures the column, sizeHint() reports that figure and event() applies
 * it when the sheet is shown or its layout changes.
 */
#include "AppView/Screens/AskAISettings/AskAIGuideSheet.h"

#include "Theme/Components/VORNButton.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/WindowPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The number of a step on an accent disc.
class StepBadge : public QWidget {
public:
    explicit StepBadge(int number) : number(number) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Colours are looked up at paint time, so a repaint is enough to follow a theme change.
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.accent);
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(theme.accentText);
        painter.setFont(themeFont(12, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number));
    }

private:
    int number;
};

}

AskAIGuideSheet::AskAIGuideSheet(const QString& title, const QStringList& steps, QWidget* parent)
    : QDialog(parent)
{
    WindowPlacement::follow(this);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedWidth(sheetWidth);
    stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(14);
    stack->addWidget(new ThemeText(title, themeFont(15, QFont::DemiBold), themeColor(&VORNTheme::text)));
    // Badges count from 1, so steps[0] carries the number 1.
    for (int i = 0; i < steps.size(); ++i)
        stack->addWidget(step(i + 1, steps[i]));
    // The button row joins the column last. A widget that a subclass appends through column()
    // therefore lands below the buttons; one meant to sit above them has to be inserted at an
    // index.
    buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 6, 0, 0);
    buttons->setSpacing(8);
    stack->addLayout(buttons);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
}

QWidget* AskAIGuideSheet::step(int number, const QString& text)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Top alignment keeps the badge beside the first line when the text wraps.
    line->addWidget(new StepBadge(number), 0, Qt::AlignTop);
    auto* body = new ThemeText(text, themeFont(13), themeColor(&VORNTheme::text));
    line->addWidget(body, 1, Qt::AlignTop);
    return row;
}

VORNButton* AskAIGuideSheet::addButton(const QString& text, VORNButtonStyle::Kind kind, std::function<void()> action)
{
    auto* button = new VORNButton(text, {kind, VORNButtonStyle::Size::small}, std::move(action));
    buttons->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

void AskAIGuideSheet::addSpace() { buttons->addStretch(1); }

void AskAIGuideSheet::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), vornTheme().windowBg); }

int AskAIGuideSheet::fittedHeight() const
{
    // The total includes the margins and spacing. With 800 points available, content of 900 gives
    // 800 and content of 300 stays 300. The parent's screen sets the limit; a sheet without a
    // parent uses its own.
    const int content = stack->totalHeightForWidth(sheetWidth);
    const QScreen* shownOn = parentWidget() ? parentWidget()->screen() : screen();
    return shownOn ? std::min(content, shownOn->availableGeometry().height()) : content;
}

QSize AskAIGuideSheet::sizeHint() const { return {sheetWidth, fittedHeight()}; }

bool AskAIGuideSheet::event(QEvent* event)
{
    // Setting an unchanged fixed height has no effect in Qt, so a layout request caused by the
    // resize below settles instead of looping.
    const bool handled = QDialog::event(event);
    // Shown, or a line appeared or went: the sheet takes its content's height.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        setFixedHeight(fittedHeight());
    return handled;
}
