/*
 * Builds an entry field from a frameless line edit, with this widget painting the background,
 * border and focus ring around it. A caller's value passes through the typing hold, which decides
 * whether it is shown and where the caret goes; typing and steps report back through the callback.
 * The event filter on the line edit ties the two together: it repaints the border when focus
 * moves, releases a held value when editing ends and turns arrow keys into steps. The unit text
 * and the stepper are siblings laid over the line edit's trailing end.
 */
#include "Theme/Components/TextInput.h"

#include "Theme/Components/LeadingElision.h"
#include "Theme/Components/PinnedBanner.h"
#include "Theme/ContinuousShape.h"
#include "Theme/FocusRing.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int fieldHeight = 24;
constexpr int stepperWidth = 15;
constexpr int suffixPadding = 10;
constexpr int stepperTrailing = 1;
constexpr qreal fieldRadius = 6;
constexpr qreal disabledOpacity = 0.5;
// Press and hold: the first repeat after the platform's delay, then steadily.
constexpr int repeatDelayMs = 300;
constexpr int repeatIntervalMs = 60;

// The half-point inset keeps a border 1 point wide, stroked along this path, inside the widget.
QPainterPath fieldShape(const QRectF& bounds)
{
    return continuousRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), fieldRadius);
}

// The stepper at the field's trailing end, drawn as part of the field: a hairline
// divider and two arrows; the pressed half lights up inside the field's corners.
// Held down, it keeps stepping until released or held at a bound. `onStep` steps
// once and tells whether the value moved.
class Stepper : public QWidget {
public:
    Stepper(std::function<bool(int)> onStep, QWidget* field) : QWidget(field), onStep(std::move(onStep))
    {
        setObjectName(QStringLiteral("stepper"));
        setFixedSize(stepperWidth, fieldHeight - 2);
        setCursor(Qt::ArrowCursor);
        repeat.setSingleShot(false);
        QObject::connect(&repeat, &QTimer::timeout, this, [this] {
            // The press starts the timer at 300 ms; from the first repeat on, it runs at 60 ms.
            // The next press sets the long delay again through start().
            repeat.setInterval(repeatIntervalMs);
            // At a bound the repeating ends, but the pressed half stays lit until the button is
            // released.
            if (!this->onStep(pressedDirection))
                repeat.stop();
        });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The stepper is 22 high, so a press at y = 10 steps up and one at y = 11 steps down.
        pressedDirection = event->position().y() < height() / 2.0 ? 1 : -1;
        update();
        onStep(pressedDirection);
        repeat.start(repeatDelayMs);
    }

    // Besides the mouse button, hiding or disabling the stepper ends a press. A widget that is
    // hidden or disabled under the pointer may get no release event, and the timer would go on
    // stepping.
    void mouseReleaseEvent(QMouseEvent*) override { release(); }
    void hideEvent(QHideEvent*) override { release(); }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && !isEnabled())
            release();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
        if (pressedDirection != 0) {
            // The field's shape is in the parent's coordinates, so it is moved back by the
            // stepper's position before it is cut with the pressed half. Without the cut the
            // highlight would spill over the field's rounded corners.
            const QPoint offset = mapToParent(QPoint(0, 0));
            QPainterPath half;
            half.addRect(pressedDirection > 0 ? QRectF(0, 0, width(), height() / 2.0)
                                              : QRectF(0, height() / 2.0, width(), height() / 2.0));
            const QPainterPath inside = fieldShape(QRectF(parentWidget()->rect()).adjusted(1, 1, -1, -1)).translated(-offset);
            painter.fillPath(inside.intersected(half), theme.hoverBg);
        }
        painter.fillRect(QRectF(0, 3, 0.5, height() - 6), theme.separator);
        painter.setPen(QPen(theme.textSecondary, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal cx = width() / 2.0 + 0.25, w = 2.6, h = 2.2;
        const qreal up = height() / 2.0 - 3.5, down = height() / 2.0 + 3.5;
        painter.drawPolyline(QPolygonF{{cx - w, up + h / 2}, {cx, up - h / 2}, {cx + w, up + h / 2}});
        painter.drawPolyline(QPolygonF{{cx - w, down - h / 2}, {cx, down + h / 2}, {cx + w, down - h / 2}});
    }

private:
    void release()
    {
        repeat.stop();
        if (pressedDirection != 0) {
            pressedDirection = 0;
            update();
        }
    }

    std::function<bool(int)> onStep;
    QTimer repeat;
    // 1 while the upper half is pressed, -1 for the lower half, 0 when neither is. Both the
    // highlight and the repeating steps read it.
    int pressedDirection = 0;
};

}

TextInput::TextInput(const QString& text, Options options, std::function<void(const QString&)> onTextChanged, QWidget* parent)
    : QWidget(parent), options(std::move(options)), onTextChanged(std::move(onTextChanged)), edit(new QLineEdit(this))
{
    edit->setFrame(false);
    edit->setText(text);
    // The constructor's parameter has been moved from and hides the member of the same name, so
    // the options are read through `this->` here and below.
    edit->setPlaceholderText(this->options.placeholder);
    edit->setAccessibleName(this->options.titleKey);
    edit->setFont(themeFont(13, QFont::Normal, this->options.mono));
    edit->setEchoMode(this->options.isSecure ? QLineEdit::Password : QLineEdit::Normal);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->installEventFilter(this);
    // textEdited is emitted for the user's edits and not for setText(), so a value the caller sets
    // is not reported back to the caller.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        // The hold must learn of the typing before the callback runs, because a callback that
        // saves and reloads may call setText() at once, and admit() then needs to know that the
        // user typed.
        hold.typed(*edit);
        if (this->onTextChanged)
            this->onTextChanged(typed);
    });
    if (this->options.suffix) {
        suffixText = new ThemeText(*this->options.suffix, themeFont(11), themeColor(&VORNTheme::textSecondary), this);
        suffixText->setLines(ThemeText::Lines::single);
    }
    if (this->options.isNumeric)
        stepper = new Stepper([this](int direction) {
            const QString before = edit->text();
            step(direction);
            return edit->text() != before;
        }, this);
    setFixedHeight(fieldHeight);
    if (this->options.width)
        setFixedWidth(*this->options.width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus given to this widget goes to the line edit, so the code here asks the line edit
    // whether it has focus.
    setFocusProxy(edit);
    followTheme();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &TextInput::followTheme);
}

void TextInput::followTheme()
{
    // The field draws its text and placeholder in the theme's colours on our
    // background, dimmed as the other components are while disabled.
    const VORNTheme& theme = vornTheme();
    QPalette palette = edit->palette();
    // Qt picks the colour group by the widget's state, so the three groups are set together. The
    // transparent base lets the background painted by this widget show through.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const qreal opacity = group == QPalette::Disabled ? disabledOpacity : 1.0;
        palette.setColor(group, QPalette::Text, withOpacity(theme.text, opacity));
        palette.setColor(group, QPalette::PlaceholderText, withOpacity(theme.placeholder, opacity));
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    edit->setPalette(palette);
    if (suffixText)
        suffixText->setOpacity(isEnabled() ? 1.0 : disabledOpacity);
}

void TextInput::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // The unit text's opacity does not come from the palette groups, so it has to be set again
        // whenever the field is enabled or disabled.
        followTheme();
        update();
    }
    QWidget::changeEvent(event);
}

void TextInput::setText(const QString& text)
{
    // A value that is held back is kept by the hold and shown later from eventFilter(), when focus
    // leaves the field.
    switch (hold.admit(text, edit->text(), *edit)) {
    case TypingHold::Showing::no:
        break;
    case TypingHold::Showing::keepingCaret:
        showKeepingCaret(text);
        break;
    case TypingHold::Showing::caretAtEnd:
        edit->setText(text);  // and the caret at its end
        break;
    }
}

void TextInput::showKeepingCaret(const QString& text)
{
    if (edit->text() == text)
        return;
    // The anchor is the end of the selection opposite the caret, or -1 without a selection. With 2
    // to 5 selected and the caret at 2, the anchor is 5, and setSelection(5, -3) puts the caret
    // back at 2. Both are read before setText(), which drops the selection and moves the caret to
    // the end.
    const int anchor = edit->selectionStart() >= 0 && edit->cursorPosition() == edit->selectionStart()
                           ? edit->selectionEnd()
                           : edit->selectionStart();
    const int caret = edit->cursorPosition();
    edit->setText(text);
    // The new text may be shorter: for a text of 3 characters, an anchor of 5 and a caret of 2
    // become 3 and 2, a selection of length -1.
    const auto clamped = [&](int position) { return std::clamp(position, 0, int(text.size())); };
    if (anchor >= 0)
        edit->setSelection(clamped(anchor), clamped(caret) - clamped(anchor));
    else
        edit->setCursorPosition(clamped(caret));
}

QString TextInput::text() const
{
    return edit->text();
}

void TextInput::step(int direction)
{
    // The step size is passed on only together with a range; without a range the helper gets
    // neither.
    const QString next = StepperNumber::stepText(edit->text(), direction, options.range,
                                                 options.range ? options.step : std::nullopt);
    // A value held from before the step is dropped, or it would overwrite the stepped number when
    // focus leaves.
    hold.drop();
    edit->setText(next);
    // Setting the text from code emits no textEdited, so the change is reported by hand. Both
    // callbacks run even when the step left the text as it was, with the new text reported before
    // onStep.
    if (onTextChanged)
        onTextChanged(next);
    if (options.onStep)
        options.onStep();
}

QSize TextInput::sizeHint() const
{
    return {options.width.value_or(160), fieldHeight};
}

void TextInput::resizeEvent(QResizeEvent*)
{
    // The field keeps its whole width; the unit text and the stepper lie over it.
    edit->setGeometry(rect().adjusted(7, 1, -4, -1));
    placeOverlay();
}

void TextInput::placeOverlay()
{
    // Places the parts from right to left, `right` being the left edge of the last one placed. In
    // a field 100 wide the stepper starts at 100 - 1 - 15 = 84, and a unit text 20 wide starts at
    // 84 - 10 - 20 = 54, which leaves a gap of 10 before the stepper.
    int right = width();
    if (stepper) {
        right -= stepperTrailing + stepper->width();
        stepper->move(right, 1);
        stepper->raise();
    }
    if (suffixText) {
        const int w = suffixText->sizeHint().width();
        right -= suffixPadding + w;
        suffixText->setGeometry(right, 0, w, height());
        suffixText->raise();
    }
}

bool TextInput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit)
        return QWidget::eventFilter(watched, event);
    // At rest, a value too long for the field shows its end from a whole character.
    if (event->type() == QEvent::Paint && LeadingElision::paint(*edit))
        return true;
    // The line edit takes the focus, but the border and ring are painted by this widget, which
    // would not repaint by itself.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    if (event->type() == QEvent::FocusOut) {
        // The hold returns a value only when editing has really ended; a switch to another window
        // or a popup returns nothing and keeps what is held. The owner's onFocusLost runs in
        // either case, after the text is settled.
        if (const std::optional<QString> held = hold.focusLost(*static_cast<QFocusEvent*>(event)))
            showKeepingCaret(*held);
        if (options.onFocusLost)
            options.onFocusLost();
    }
    // Without a mouse, the arrow keys move a numeric field as its stepper does.
    if (event->type() == QEvent::KeyPress && stepper) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            // Consumed here, so the line edit does not act on the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TextInput::markRefused(const QWidget* scope, const QSet<QString>& keys)
{
    // The search goes through the whole tree below `scope`. Inputs without a key are passed over
    // and keep the mark they have.
    for (TextInput* input : scope->findChildren<TextInput*>()) {
        if (!input->fieldKey().isEmpty())
            input->setInvalid(keys.contains(input->fieldKey()));
    }
}

void TextInput::showEvent(QShowEvent* event)
{
    // An input made after the error was posted (a rebuilt row) takes its mark when it shows.
    if (!options.field.isEmpty())
        if (const PinnedBanner* banner = PinnedBanner::serving(this))
            setInvalid(banner->refusedFields().contains(options.field));
    QWidget::showEvent(event);
}

void TextInput::setInvalid(bool on)
{
    if (on == invalid)
        return;
    invalid = on;
    update();
}

void TextInput::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
    const QPainterPath shape = fieldShape(QRectF(rect()));
    painter.fillPath(shape, theme.inputBg);
    // A marked field keeps its error colour with focus too: the ring would hide it, so it thickens instead.
    painter.setPen(invalid ? QPen(theme.redDot, edit->hasFocus() ? 2.0 : 1.5) : QPen(theme.inputBorder, 1.0));
    painter.drawPath(shape);
    if (edit->hasFocus() && !invalid)
        paintFocusRing(painter, QRectF(rect()), fieldRadius);
}
