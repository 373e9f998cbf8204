/*
 * Wraps a plain text edit in a themed box and settles when text from outside may replace what the
 * user is typing. Typing is noted in hold and then reported through onTextChanged. Text from
 * outside enters by setText(), where hold decides whether and how it is shown; text it held back
 * can still appear when the edit loses focus.
 */
#include "AppView/Screens/ModelSettings/GrammarEditor.h"

#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QEvent>
#include <QTextCursor>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int editorHeight = 96;
constexpr qreal cornerRadius = 6;
}

GrammarEditor::GrammarEditor(const QString& text, std::function<void(const QString&)> onTextChanged, QWidget* parent)
    : QWidget(parent)
    , onTextChanged(std::move(onTextChanged))
{
    setObjectName(QStringLiteral("grammar-editor"));
    setFixedHeight(editorHeight);
    auto* inset = new QVBoxLayout(this);
    inset->setContentsMargins(6, 6, 6, 6);
    edit = new QPlainTextEdit;
    edit->setFrameShape(QFrame::NoFrame);
    edit->setFont(themeFont(11, QFont::Normal, true));
    edit->setTabChangesFocus(true);
    // The edit and its viewport paint no background, so the box drawn by paintEvent() shows
    // through.
    edit->viewport()->setAutoFillBackground(false);
    edit->setAutoFillBackground(false);
    // The sample rule, not a value: never saved.
    edit->setPlaceholderText(QStringLiteral("root ::= \"YES\""));
    edit->document()->setDocumentMargin(0);
    edit->setPlainText(text);
    inset->addWidget(edit);
    edit->installEventFilter(this);
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        // Noted before the callback runs, so if the callback leads back into setText(), hold
        // already knows about this typing.
        hold.typed(*edit);
        if (this->onTextChanged)
            this->onTextChanged(edit->toPlainText());
    });
    followTheme();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &GrammarEditor::followTheme);
}

void GrammarEditor::setText(const QString& text)
{
    switch (hold.admit(text, edit->toPlainText(), *edit)) {
    case TypingHold::Showing::no:
        break;
    case TypingHold::Showing::keepingCaret:
        showText(text);
        break;
    case TypingHold::Showing::caretAtEnd: {
        // With signals blocked, textChanged doesn't fire, so text from outside is neither noted as
        // typing nor reported back through onTextChanged.
        const QSignalBlocker blocker(edit);
        edit->setPlainText(text);
        edit->moveCursor(QTextCursor::End);
        break;
    }
    }
}

void GrammarEditor::showText(const QString& text)
{
    // Setting the same text again would still clear the undo history.
    if (edit->toPlainText() == text)
        return;
    const QSignalBlocker blocker(edit);
    const QTextCursor before = edit->textCursor();
    const auto clamped = [&](int position) { return std::clamp(position, 0, int(text.size())); };
    edit->setPlainText(text);
    // The caret and selection stay where they were, not at the start.
    QTextCursor after = edit->textCursor();
    after.setPosition(clamped(before.anchor()));
    after.setPosition(clamped(before.position()), QTextCursor::KeepAnchor);
    edit->setTextCursor(after);
}

// Watches the inner edit, since the focus is there and not on this widget. The event is passed on,
// so the edit still handles its own loss of focus.
bool GrammarEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit && event->type() == QEvent::FocusOut) {
        if (const std::optional<QString> held = hold.focusLost(*static_cast<QFocusEvent*>(event)))
            showText(*held);
    }
    return QWidget::eventFilter(watched, event);
}

QString GrammarEditor::text() const
{
    return edit->toPlainText();
}

void GrammarEditor::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 0.5 pen width: a stroke centred at 0.25 covers 0 to 0.5 and isn't cut
    // off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const QPainterPath shape = continuousRoundedRect(box, cornerRadius);
    painter.fillPath(shape, theme.inputBg);
    painter.setPen(QPen(theme.inputBorder, 0.5));
    painter.drawPath(shape);
}

bool GrammarEditor::event(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        followTheme();
    return QWidget::event(event);
}

// Runs at construction, on a theme change and when the widget is enabled or disabled. The palette
// covers only the edit; update() repaints the box, which reads the theme each time it is painted.
void GrammarEditor::followTheme()
{
    const VORNTheme& theme = vornTheme();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.text);
    palette.setColor(QPalette::PlaceholderText, theme.textTertiary);
    edit->setPalette(palette);
    update();
}
