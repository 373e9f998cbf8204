/*
 * Draws one profile as a clickable capsule and turns mouse, key and rename-field events into the
 * owner's callbacks. A left release starts a one-shot timer whose timeout reports the single
 * click, while a double click stops that timer and reports itself. The field pointer doubles as
 * the rename state, and painting, sizing and key handling branch on it. Return, Escape and focus
 * loss only notify the owner; the field stays until stopRenaming is called. Changes of look go
 * through refreshLook, which also asks the layout for a new size.
 */
#include "AppView/Screens/ModelSettings/ProfileChip.h"

#include "Theme/ContinuousShape.h"
#include "Theme/FocusRing.h"
#include "Theme/SymbolView.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Feeds both the fixed height and the size hint, so the two cannot disagree.
constexpr int chipHeight = 26;

}

ProfileChip::ProfileChip(const QString& name, const QString& displayText, QColor groupColor, Callbacks callbacks,
                         QWidget* parent)
    : QWidget(parent)
    , chipName(name)
    , groupColor(groupColor)
    , callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("profile-chip"));
    setAccessibleName(displayText);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab and acted on with Space or Enter; a click leaves no ring behind.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(chipHeight);
    row = new QHBoxLayout(this);
    row->setContentsMargins(11, 0, 11, 0);
    row->setSpacing(5);
    check = new SymbolView(QStringLiteral("checkmark"), 10, fixedColor(Qt::white));
    row->addWidget(check, 0, Qt::AlignVCenter);
    label = new ThemeText(displayText, themeFont(12, QFont::Medium), themeColor(&VORNTheme::text));
    label->setLines(ThemeText::Lines::single);
    row->addWidget(label, 0, Qt::AlignVCenter);

    singleClick.setSingleShot(true);
    singleClick.setInterval(QApplication::doubleClickInterval());
    connect(&singleClick, &QTimer::timeout, this, [this] {
        // The member is named through this-> because plain callbacks would mean the constructor's
        // parameter, which has already been moved from.
        if (!isRenaming() && this->callbacks.onSingleClick)
            this->callbacks.onSingleClick();
    });
    refreshLook();
}

QString ProfileChip::displayText() const
{
    return label->text();
}

void ProfileChip::setFlags(const Flags& flags)
{
    // Setting the same flags again costs neither a relayout nor a repaint.
    if (flags == chipFlags)
        return;
    chipFlags = flags;
    refreshLook();
}

void ProfileChip::startRenaming(const QString& text)
{
    if (field)
        return;
    // A click still waiting out its interval must not act on a chip that is now being edited.
    singleClick.stop();
    field = new QLineEdit(text, this);
    field->setObjectName(QStringLiteral("profile-rename-field"));
    field->setFrame(false);
    field->setFont(themeFont(12, QFont::Medium));
    // Escape and focus loss reach the chip through eventFilter; Return comes through the signal
    // connected below.
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &ProfileChip::resizeField);
    connect(field, &QLineEdit::returnPressed, this, [this] {
        if (field && callbacks.onRenameCommit)
            callbacks.onRenameCommit(field->text());
    });
    label->hide();
    // Index 2 places the field behind the check (0) and the hidden label (1).
    row->insertWidget(2, field, 0, Qt::AlignVCenter);
    // The text was set before textChanged was connected, so the first width has to be set by hand.
    resizeField();
    refreshLook();
    // Queued, so the field that has just been added is on screen when it takes focus.
    QTimer::singleShot(0, field, [f = field] { f->setFocus(Qt::OtherFocusReason); });
}

void ProfileChip::stopRenaming()
{
    if (!field)
        return;
    QLineEdit* old = field;
    field = nullptr;  // first, so the focus loss of a field on its way out commits nothing
    old->removeEventFilter(this);
    old->hide();
    // Deferred, because the owner may call this from inside the field's own Return signal or from
    // eventFilter, while the field is still handling that event.
    old->deleteLater();
    label->show();
    refreshLook();
    updateGeometry();
}

QSize ProfileChip::sizeHint() const
{
    const QMargins m = row->contentsMargins();
    int width = m.left() + m.right();
    // Must stay the same condition as in refreshLook, or the hint reserves room for a hidden
    // check. With a check 10 wide and a label 60 wide, an active chip asks for 22 + 10 + 5 + 60 =
    // 97, an inactive one for 82.
    const bool showsCheck = chipFlags.active && !field;
    if (showsCheck)
        width += check->sizeHint().width() + row->spacing();
    width += field ? field->width() : label->sizeHint().width();
    return {width, chipHeight};
}

void ProfileChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    const QRectF box = QRectF(rect());
    // Active wins over previewed. Being the base of the edits does not change the fill; it shows
    // only in the outline.
    const QColor fill = chipFlags.active ? groupColor : chipFlags.previewed ? theme.selBg : theme.codeBg;
    painter.fillPath(capsule(box), fill);
    paintOutline(painter, box);
    // Over the outline, so the keyboard's place reads in the accent colour.
    if (hasFocus() && !field)
        paintFocusRing(painter, box, box.height() / 2);
}

void ProfileChip::paintOutline(QPainter& painter, const QRectF& box) const
{
    const VORNTheme& theme = vornTheme();
    qreal width = 0.5;
    QPen pen;
    if (chipFlags.active) {
        return;  // a clear outline
    } else if (chipFlags.previewed) {
        width = 1;
        pen = QPen(theme.text, width);
    } else if (chipFlags.basedOn) {
        pen = QPen(withOpacity(groupColor, 0.6), width);
        // Qt measures dashes in pen widths, so dividing by the width gives lengths in pixels: at
        // 0.5 the pattern is 6 and 4, which draws 3 on and 2 off.
        pen.setDashPattern({3 / width, 2 / width});
    } else {
        pen = QPen(theme.inputBorder, width);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path. Moving the path in by half the width keeps the outer half
    // from being clipped at the widget's edge.
    const qreal inset = width / 2;
    painter.drawPath(capsule(box.adjusted(inset, inset, -inset, -inset)));
}

void ProfileChip::mousePressEvent(QMouseEvent* event)
{
    // A new click: whatever double click came before is over.
    releaseOfDoubleClick = false;
    QWidget::mousePressEvent(event);
}

void ProfileChip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Qt sends press, release, double click, release. Without this flag the second release would
    // restart the timer and a single click would follow the double click.
    if (releaseOfDoubleClick) {
        releaseOfDoubleClick = false;
        return;
    }
    if (!isRenaming())
        singleClick.start();
}

void ProfileChip::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The double click wins: the pending single click never fires.
    singleClick.stop();
    // Cleared by the next release inside the chip, or by the next press if the button was let go
    // outside.
    releaseOfDoubleClick = true;
    if (!isRenaming() && callbacks.onDoubleClick)
        callbacks.onDoubleClick();
}

void ProfileChip::keyPressEvent(QKeyEvent* event)
{
    // Keys have no double-click form, so the callback runs at once without the timer. During a
    // rename they go straight to the base class.
    if (isRenaming() || !activateOnKey(event, [this] {
            if (callbacks.onSingleClick)
                callbacks.onSingleClick();
        }))
        QWidget::keyPressEvent(event);
}

void ProfileChip::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void ProfileChip::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool ProfileChip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (callbacks.onRenameCancel)
                callbacks.onRenameCancel();
            // Consumed, so Escape ends here and does not travel on to the field or its parents.
            return true;
        }
        // The reason for the focus loss is not checked, so switching windows commits too. An owner
        // that leaves the field open after Return can receive a second commit here.
        if (event->type() == QEvent::FocusOut && callbacks.onRenameCommit)
            callbacks.onRenameCommit(field->text());
    }
    return QWidget::eventFilter(watched, event);
}

void ProfileChip::refreshLook()
{
    check->setVisible(chipFlags.active && !field);
    const ThemeColor textColor = chipFlags.active ? fixedColor(Qt::white) : themeColor(&VORNTheme::text);
    label->setColor(textColor);
    if (field) {
        QPalette palette = field->palette();
        // A palette holds a plain colour, so the theme colour is resolved against the current
        // theme here.
        palette.setColor(QPalette::Text, textColor(vornTheme()));
        palette.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
    }
    updateGeometry();
    update();
}

void ProfileChip::resizeField()
{
    if (!field)
        return;
    // As wide as its text.
    const int textWidth = QFontMetrics(field->font()).horizontalAdvance(field->text()) + 6;
    // The floor keeps an empty field visible and clickable: text 10 wide gives 16 and is raised to
    // 24, text 80 wide gives 86.
    field->setFixedWidth(std::max(textWidth, 24));
    updateGeometry();
}
