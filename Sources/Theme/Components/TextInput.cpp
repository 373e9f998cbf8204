#include "Theme/Components/TextInput.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int fieldHeight = 24;
constexpr int stepperWidth = 13;
constexpr int stepperHeight = 20;
constexpr int suffixPadding = 10;
constexpr int stepperTrailing = 1;

// The small up/down stepper: the upper half steps up, the lower half down.
class Stepper : public QWidget {
public:
    Stepper(std::function<void(int)> onStep, QWidget* parent) : QWidget(parent), onStep(std::move(onStep))
    {
        setObjectName(QStringLiteral("stepper"));
        setFixedSize(stepperWidth, stepperHeight);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        pressedDirection = event->position().y() < height() / 2.0 ? 1 : -1;
        update();
        onStep(pressedDirection);
    }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        pressedDirection = 0;
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = continuousRoundedRect(frame, 4);
        painter.fillPath(shape, theme.controlBg);
        if (pressedDirection != 0) {
            QPainterPath half;
            half.addRect(pressedDirection > 0 ? QRectF(0, 0, width(), height() / 2.0)
                                              : QRectF(0, height() / 2.0, width(), height() / 2.0));
            painter.fillPath(shape.intersected(half), theme.hoverBg);
        }
        painter.setPen(QPen(theme.separator, 0.5));
        painter.drawPath(shape);
        painter.setPen(QPen(theme.text, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal cx = width() / 2.0, w = 2.6, h = 2.0;
        const qreal up = height() * 0.3, down = height() * 0.7;
        painter.drawPolyline(QPolygonF{{cx - w, up + h / 2}, {cx, up - h / 2}, {cx + w, up + h / 2}});
        painter.drawPolyline(QPolygonF{{cx - w, down - h / 2}, {cx, down + h / 2}, {cx + w, down - h / 2}});
    }

private:
    std::function<void(int)> onStep;
    int pressedDirection = 0;
};

}

TextInput::TextInput(const QString& text, Options options, std::function<void(const QString&)> onTextChanged, QWidget* parent)
    : QWidget(parent), options(std::move(options)), onTextChanged(std::move(onTextChanged)), edit(new QLineEdit(this))
{
    edit->setFrame(false);
    edit->setText(text);
    edit->setPlaceholderText(this->options.placeholder);
    edit->setAccessibleName(this->options.titleKey);
    edit->setFont(themeFont(13, QFont::Normal, this->options.mono));
    edit->setEchoMode(this->options.isSecure ? QLineEdit::Password : QLineEdit::Normal);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (this->onTextChanged)
            this->onTextChanged(typed);
    });
    if (this->options.suffix) {
        suffixText = new ThemeText(*this->options.suffix, themeFont(11), themeColor(&VORNTheme::textSecondary), this);
        suffixText->setLines(ThemeText::Lines::single);
    }
    if (this->options.isNumeric)
        stepper = new Stepper([this](int direction) { step(direction); }, this);
    setFixedHeight(fieldHeight);
    if (this->options.width)
        setFixedWidth(*this->options.width);
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(edit);
    followTheme();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &TextInput::followTheme);
}

void TextInput::followTheme()
{
    // The field draws its text and placeholder in the theme's colours on our background.
    const VORNTheme& theme = vornTheme();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::PlaceholderText, theme.textTertiary);
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
}

void TextInput::setText(const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

QString TextInput::text() const
{
    return edit->text();
}

void TextInput::step(int direction)
{
    const QString next = StepperNumber::stepText(edit->text(), direction, options.range,
                                                 options.range ? options.step : std::nullopt);
    edit->setText(next);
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
    int right = width();
    if (stepper) {
        right -= stepperTrailing + stepper->width();
        stepper->move(right, (height() - stepper->height()) / 2);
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
    if (watched == edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void TextInput::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(frame, 6);
    painter.fillPath(shape, theme.inputBg);
    const bool focused = edit->hasFocus();
    painter.setPen(QPen(focused ? theme.inputBorderFocus : theme.inputBorder, focused ? 1.5 : 1.0));
    painter.drawPath(focused ? continuousRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5.5) : shape);
}
