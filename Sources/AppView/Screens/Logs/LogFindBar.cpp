/*
 * Searches the text of a log pane it doesn't own and shows each hit as that pane's selection, so
 * the pane's cursor is the search's whole state. Edits to the field, its Return and Escape keys
 * and the buttons all end in findNext() or close(). findNext() starts from the pane's cursor,
 * which lets repeated calls walk through the matches. The pane is held by reference and must
 * outlive the bar.
 */
#include "AppView/Screens/Logs/LogFindBar.h"

#include "Shared/Localized.h"
#include "Theme/SymbolIcon.h"
#include "Theme/ThemeFont.h"
#include "Theme/VORNThemeBinder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Made without a parent; the bar's layout adopts the button when it is added.
QToolButton* iconButton(const QString& tip)
{
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolTip(tip);
    // A click must not take the keyboard focus, so the user can go on typing in the field after
    // stepping.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}

LogFindBar::LogFindBar(QPlainTextEdit& pane, QWidget* parent)
    : QWidget(parent)
    , pane(pane)
    , query(new QLineEdit)
    , statusLabel(new QLabel)
    , previousButton(iconButton(localized("logs.find.previous", "Previous match", "Find bar button")))
    , nextButton(iconButton(localized("logs.find.next", "Next match", "Find bar button")))
    , closeButton(iconButton(localized("logs.find.done", "Close find bar", "Find bar button")))
{
    setObjectName(QStringLiteral("logFindBar"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(14, 6, 14, 0);
    line->setSpacing(6);
    query->setPlaceholderText(localized("logs.find.placeholder", "Find in log", "Find bar field"));
    query->setClearButtonEnabled(true);
    query->setFont(themeFont(12, QFont::Normal));
    // The filter sees Return and Escape before the line edit does.
    query->installEventFilter(this);
    statusLabel->setFont(themeFont(12, QFont::Normal));
    line->addWidget(query, 1);
    line->addWidget(statusLabel);
    line->addWidget(previousButton);
    line->addWidget(nextButton);
    line->addWidget(closeButton);

    connect(query, &QLineEdit::textChanged, this, &LogFindBar::searchFromSelectionStart);
    connect(nextButton, &QToolButton::clicked, this, [this] { findNext(); });
    connect(previousButton, &QToolButton::clicked, this, [this] { findNext(QTextDocument::FindBackward); });
    connect(closeButton, &QToolButton::clicked, this, &LogFindBar::close);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &LogFindBar::restyle);
    restyle();
    // An explicit hide keeps the bar from appearing together with its parent; open() is what shows
    // it.
    hide();
}

void LogFindBar::open()
{
    show();
    query->setFocus(Qt::ShortcutFocusReason);
    query->selectAll();
}

// The query text stays in the field, so the next open() offers it again, selected.
void LogFindBar::close()
{
    hide();
    statusLabel->clear();
    pane.setFocus(Qt::OtherFocusReason);
}

// An empty query clears the status and leaves the pane's selection alone.
bool LogFindBar::findNext(QTextDocument::FindFlags direction)
{
    const QString text = query->text();
    statusLabel->clear();
    if (text.isEmpty())
        return false;
    QTextDocument* document = pane.document();
    // With a selection, the search starts at its end going forward and at its start going
    // backward, so the current match isn't found again. Without a case flag the search ignores
    // case.
    QTextCursor match = document->find(text, pane.textCursor(), direction);
    if (match.isNull()) {
        // Wrap around: from the other end of the document.
        QTextCursor end(document);
        // A new cursor stands at position 0, which already suits a forward search; a backward one
        // has to start at the end.
        if (direction & QTextDocument::FindBackward)
            end.movePosition(QTextCursor::End);
        match = document->find(text, end, direction);
    }
    if (match.isNull()) {
        statusLabel->setText(localized("logs.find.none", "Not found", "Find bar: the text has no match"));
        return false;
    }
    pane.setTextCursor(match);
    pane.ensureCursorVisible();
    return true;
}

// Typing refines the current match in place rather than jumping past it.
void LogFindBar::searchFromSelectionStart()
{
    // Going back to the selection's start lets a longer query match at the same place: with "err"
    // selected at 40, typing "erro" searches from 40, not from 43.
    QTextCursor cursor = pane.textCursor();
    cursor.setPosition(cursor.selectionStart());
    pane.setTextCursor(cursor);
    findNext();
}

// Returning true swallows the key, so neither the line edit nor a parent acts on it as well.
bool LogFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == query && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findNext(key->modifiers() & Qt::ShiftModifier ? QTextDocument::FindBackward : QTextDocument::FindFlags{});
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The icons are pixmaps drawn in a theme colour, so a theme change has to make them anew.
void LogFindBar::restyle()
{
    const VORNTheme& theme = vornTheme();
    const qreal ratio = devicePixelRatioF();
    previousButton->setIcon(SymbolIcon::pixmap(QStringLiteral("chevron.up"), 12, theme.textSecondary, ratio));
    nextButton->setIcon(SymbolIcon::pixmap(QStringLiteral("chevron.down"), 12, theme.textSecondary, ratio));
    closeButton->setIcon(SymbolIcon::pixmap(QStringLiteral("xmark"), 12, theme.textSecondary, ratio));
    query->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                                        " padding: 3px 6px; }")
                             .arg(theme.groupBg.name(QColor::HexArgb), theme.text.name(QColor::HexArgb),
                                  theme.groupBorder.name(QColor::HexArgb)));
    statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme.textTertiary.name(QColor::HexArgb)));
}
