/*
 * Paints a button of fixed size whose label shrinks, and is then elided, to fit beside a spinner
 * or symbol. The busy flag decides which of the two is shown and, with visibility, whether the
 * timer runs; each tick advances the spinner one step and repaints. Measuring in contentWidth and
 * drawing in paintEvent count the same parts, so they must change together.
 */
#include "Welcome/WelcomeCTA.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ElidedText.h"
#include "Theme/FocusRing.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Welcome/WelcomeStyle.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int kHeight = 32;
constexpr int kGap = 8;
constexpr int kSymbol = 12;
constexpr int kSpinner = 14;
constexpr int kPadding = 14;
constexpr qreal kTitlePoints = 13;
constexpr qreal kSmallestScale = 0.86;
constexpr int kSpinnerSpokes = 12;
constexpr qreal kFocusInset = 3.5;

}

WelcomeCTA::WelcomeCTA(const QString& title, std::optional<QString> systemImage, bool isBusy, int width,
                       std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), symbol(std::move(systemImage))
{
    setText(title);
    setAccessibleName(title);
    setFont(themeFont(kTitlePoints, QFont::Medium));
    setFixedSize(width, kHeight);
    setCursor(Qt::PointingHandCursor);
    spin.setInterval(80);
    connect(&spin, &QTimer::timeout, this, [this] {
        // Wraps from 11 back to 0, so the step is always a valid spoke index.
        spinStep = (spinStep + 1) % kSpinnerSpokes;
        update();
    });
    // An empty function is not connected, since calling one would throw at the first click.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    setBusy(isBusy);
}

void WelcomeCTA::setBusy(bool newBusy)
{
    // Stored even while the button is hidden; showEvent passes it in again, which is when the
    // timer can start.
    busy = newBusy;
    // The spinner turns only while it is shown.
    if (busy && isVisible())
        spin.start();
    else
        spin.stop();
    update();
}

void WelcomeCTA::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Painting dims a disabled button, so a change of that state needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

void WelcomeCTA::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    setBusy(busy);
}

void WelcomeCTA::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // Stops the timer but leaves `busy` set, so the spinner resumes when the button is shown
    // again.
    spin.stop();
}

void WelcomeCTA::keyPressEvent(QKeyEvent* event)
{
    if (!clickOnEnter(*this, event))
        QAbstractButton::keyPressEvent(event);
}

QSize WelcomeCTA::sizeHint() const
{
    return size();
}

// While busy the spinner takes the symbol's place: a text of 80 needs 80 + 14 + 8 = 102 when busy,
// and 80 + 8 + 12 = 100 with a symbol otherwise.
int WelcomeCTA::contentWidth(const QFont& font) const
{
    int content = QFontMetrics(font).horizontalAdvance(text());
    if (busy)
        content += kSpinner + kGap;
    if (symbol && !busy)
        content += kGap + kSymbol;
    return content;
}

QFont WelcomeCTA::fittedFont() const
{
    QFont fitted = font();
    const int room = width() - 2 * kPadding;
    // Tries 100 %, 98 % and so on down to 86 % and stops at the first that fits. The tiny
    // allowance keeps rounding in the repeated subtraction from skipping the last step. If none
    // fits, the smallest font is returned and paintEvent elides the text.
    for (qreal scale = 1.0; scale >= kSmallestScale - 1e-9; scale -= 0.02) {
        fitted = themeFont(kTitlePoints * scale, QFont::Medium);
        if (contentWidth(fitted) <= room)
            break;
    }
    return fitted;
}

void WelcomeCTA::paintSpinner(QPainter& painter, const QRectF& box) const
{
    const QPointF centre = box.center();
    const qreal outer = box.width() / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int spoke = 0; spoke < kSpinnerSpokes; ++spoke) {
        // Counts the steps since a spoke was the brightest; adding 12 keeps it from going
        // negative. At step 2, spoke 2 has age 0, spoke 1 age 1 and spoke 3 age 11.
        const int age = (spinStep - spoke + kSpinnerSpokes) % kSpinnerSpokes;
        QColor colour = Qt::white;
        // Fades with age from fully opaque to 1 - 0.75 * 11 / 12, about 0.31, so the oldest spoke
        // is still visible.
        colour.setAlphaF(1.0 - 0.75 * age / kSpinnerSpokes);
        painter.save();
        painter.translate(centre);
        painter.rotate(360.0 * spoke / kSpinnerSpokes);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(-0.9, -outer, 1.8, outer * 0.5), 0.9, 0.9);
        painter.restore();
    }
    painter.restore();
}

void WelcomeCTA::paintEvent(QPaintEvent*)
{
    const WelcomeStyle style = WelcomeStyle::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.55);
    QColor fill = style.accent;
    if (isDown())
        fill = fill.darker(112);
    // The ring is drawn in the accent colour, as the fill is: when focused the
    // fill draws in from the edge, so a gap of background sets the ring apart.
    const qreal ringGap = hasFocus() ? kFocusInset : 0;
    // The corner radius shrinks by the same amount as the edges draw in, 7 to 3.5 when focused, so
    // the corners stay concentric with the ring.
    painter.fillPath(continuousRoundedRect(QRectF(rect()).adjusted(ringGap, ringGap, -ringGap, -ringGap), 7 - ringGap), fill);
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 7);

    const QFont label = fittedFont();
    const QFontMetrics metrics(label);
    const int extras = (busy ? kSpinner + kGap : 0) + (symbol && !busy ? kGap + kSymbol : 0);
    // The text gets its own width or what the padding and extras leave, whichever is less. At
    // width 200 with a text of 100 while busy, x is (200 - 100 - 22) / 2 = 39 and the label starts
    // at 61.
    const int titleRoom = std::min(metrics.horizontalAdvance(text()), width() - 2 * kPadding - extras);
    qreal x = (width() - titleRoom - extras) / 2.0;
    if (busy) {
        paintSpinner(painter, QRectF(x, (height() - kSpinner) / 2.0, kSpinner, kSpinner));
        x += kSpinner + kGap;
    }
    // False only when the room was cut below the text's width, that is when even the smallest font
    // was too wide.
    const bool fits = metrics.horizontalAdvance(text()) <= titleRoom;
    const QString title = fits ? text() : ElidedText::elided(text(), metrics, Qt::ElideRight, titleRoom);
    painter.setFont(label);
    painter.setPen(Qt::white);
    // A pixel of slack: the advance is rounded, the drawn text is not.
    painter.drawText(QRectF(x, 0, titleRoom + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (symbol && !busy) {
        const QRectF box(x + titleRoom + kGap, (height() - kSymbol) / 2.0, kSymbol, kSymbol);
        SymbolIcon::paint(painter, *symbol, box, Qt::white);
    }
}
