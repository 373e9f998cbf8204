#include "Theme/Components/CopyIconButton.h"

#include "Theme/FocusRing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int side = 22;
constexpr qreal symbolSize = 10.5;

// Not tied to the button: a load that finishes after the button is gone still
// puts its text on the clipboard.
QCoro::Task<> loadAndPaste(CopyIconButton::ValueLoader loader, QPointer<CopyIconButton> button,
                           std::function<void(const QString&)> confirm)
{
    QString text;
    try {
        auto loading = loader();
        text = co_await std::move(loading);
    } catch (...) {
        co_return;
    }
    if (button)
        confirm(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

}

CopyIconButton::CopyIconButton(const QString& value, ValueLoader valueLoader, const QString& helpText, QWidget* parent)
    : QWidget(parent), value(value), loader(std::move(valueLoader)), flag(this)
{
    setFixedSize(side, side);
    setToolTip(helpText);
    setAccessibleName(helpText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize CopyIconButton::sizeHint() const
{
    return {side, side};
}

void CopyIconButton::copy()
{
    if (!loader) {
        paste(value);
        return;
    }
    // Each click starts its own load; results are written in the order they finish.
    loadAndPaste(loader, this, [this](const QString& text) { paste(text); });
}

void CopyIconButton::paste(const QString& text)
{
    flag.pasteAndConfirm(text, secret);
}

void CopyIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    flag.paintSymbol(painter, QRectF(rect()), symbolSize);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 5);
}

void CopyIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The whole square is the hit area, not only the symbol's strokes.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        copy();
}

void CopyIconButton::keyPressEvent(QKeyEvent* event)
{
    if (!activateOnKey(event, [this] { copy(); }))
        QWidget::keyPressEvent(event);
}
