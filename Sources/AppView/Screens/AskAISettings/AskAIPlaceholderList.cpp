/*
 * Shows the prompt placeholders as a two-column grid, with a clickable token on the left and its
 * example on the right. The constructor builds the rows with empty examples and refresh() fills
 * them, then again before the list is shown. A click or key press on a token runs the callback
 * given to the list, which decides where the token goes.
 */
#include "AppView/Screens/AskAISettings/AskAIPlaceholderList.h"

#include "AppView/ViewModels/AskAISettings/AskAIPromptFieldRules.h"
#include "AskAI/PromptPlaceholder.h"
#include "Shared/Localized.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A token drawn as accent-coloured monospaced text that acts as a button.
class TokenButton final : public QWidget {
public:
    TokenButton(const QString& token, std::function<void()> action)
        : token(token)
        , action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the token, but a click on it does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
        setFont(themeFont(11.5, QFont::Medium, true));
        setAccessibleName(token);
        setToolTip(token);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The width is the text's advance plus one pixel of slack: an advance of 80 gives 81. It
        // is measured with the widget's own font, the same one paintEvent() draws with.
        return {metrics.horizontalAdvance(token) + 1, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor color = vornTheme().accent;
        if (pressed)
            color.setAlphaF(0.6);
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, token);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Assigned rather than just set, so pressing another button while the left one is held
        // cancels the pending click.
        pressed = event->button() == Qt::LeftButton;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click counts when the left button went down here and is released inside; dragging off
        // the token cancels it. The state is reset before the action runs, so the action finds the
        // token no longer pressed.
        const bool click = pressed && rect().contains(event->position().toPoint());
        pressed = false;
        update();
        if (click && action)
            action();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Space and Return act like a click. Other keys go to the base class, so they can travel
        // on to the parent.
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && action)
            action();
        else
            QWidget::keyPressEvent(event);
    }

private:
    QString token;
    std::function<void()> action;
    bool pressed = false;
};

}

AskAIPlaceholderList::AskAIPlaceholderList(std::function<void(const QString&)> addToken, QWidget* parent)
    : QWidget(parent)
    , add(std::move(addToken))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(4);
    column->addWidget(new ThemeText(localized("askai.placeholders.help",
                                              "Placeholders are filled in when a conversation starts. Click one to add it.",
                                              "Help text above the list of Ask AI prompt placeholders"),
                                    themeFont(11.5), themeColor(&VORNTheme::textSecondary)));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    int row = 0;
    for (PromptPlaceholder placeholder : PromptPlaceholders::allCases()) {
        const QString token = PromptPlaceholders::token(placeholder);
        grid->addWidget(new TokenButton(token, [this, token] {
                            if (add)
                                add(token);
                        }),
                        row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        // The label starts empty; its place in examples must match the placeholder's place in
        // allCases(), because refresh() pairs the two by index.
        auto* example = new ThemeText(QString(), themeFont(11.5), themeColor(&VORNTheme::textTertiary));
        example->setLines(ThemeText::Lines::single);
        examples << example;
        grid->addWidget(example, row, 1, Qt::AlignVCenter);
        ++row;
    }
    // Spare width goes to the examples, so the token column stays as wide as its longest token.
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    refresh();
}

void AskAIPlaceholderList::refresh()
{
    // One new context serves the whole pass, so the examples of a pass share the same source and
    // nothing is kept from the last one.
    const PromptContext context;
    const QList<PromptPlaceholder> cases = PromptPlaceholders::allCases();
    for (int i = 0; i < cases.size() && i < examples.size(); ++i)
        examples[i]->setText(AskAIPromptFieldRules::example(cases[i], context));
}

void AskAIPlaceholderList::showEvent(QShowEvent* event)
{
    refresh();
    QWidget::showEvent(event);
}
