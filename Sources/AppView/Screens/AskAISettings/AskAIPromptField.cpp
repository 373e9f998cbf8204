/*
 * Builds the prompt editor and keeps it in step with a text owned elsewhere. Each change of the
 * document, whether typed, reset or inserted, ends in the editor's textChanged handler, which
 * updates the reset button and reports the new text. Reset and placeholder clicks reach it through
 * write(); setText() takes the same path with the `showing` flag raised, which mutes only the
 * report. Colours come from the current theme and are applied again when the theme, the palette or
 * the enabled state changes.
 */
#include "AppView/Screens/AskAISettings/AskAIPromptField.h"

#include "AppView/Screens/AskAISettings/AskAIPlaceholderList.h"
#include "AppView/ViewModels/AskAISettings/AskAIPromptFieldRules.h"
#include "Shared/Localized.h"
#include "Theme/Components/VORNButton.h"
#include "Theme/ContinuousShape.h"
#include "Theme/ThemeFont.h"
#include "Theme/ThemeText.h"
#include "Theme/VORNThemeBinder.h"
#include "Widgets/ThinScrollBars.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int editorHeight = 96;
constexpr int editorPadding = 6;

// The outlined box around the editor: the input background and a hairline
// border inside a rounded rectangle of radius 6.
class EditorBox final : public QWidget {
public:
    explicit EditorBox(QWidget* content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(editorPadding, editorPadding, editorPadding, editorPadding);
        layout->addWidget(content);
        // The layout margins take 6 above and 6 below, so the box is 96 + 2 * 6 = 108 high and the
        // editor keeps its full 96.
        setFixedHeight(editorHeight + 2 * editorPadding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const VORNTheme& theme = vornTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen of width 0.5 is centred on the path, so 0.25 of it falls outside. The inset keeps
        // that half within the widget, where it would otherwise be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        const QPainterPath path = continuousRoundedRect(box, 6);
        painter.fillPath(path, theme.inputBg);
        painter.setPen(QPen(theme.inputBorder, 0.5));
        painter.drawPath(path);
    }
};

}

AskAIPromptField::AskAIPromptField(const QString& text, Options fieldOptions,
                                   std::function<void(const QString&)> textChanged, QWidget* parent)
    : QWidget(parent)
    , options(std::move(fieldOptions))
    , onTextChanged(std::move(textChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(new ThemeText(options.label, themeFont(13, QFont::Medium), themeColor(&VORNTheme::text)));
    // The caption widget exists even without a caption, so setCaption() can show one later without
    // touching the layout.
    caption = new ThemeText(options.caption.value_or(QString()), themeFont(11.5), themeColor(&VORNTheme::textSecondary));
    caption->setVisible(options.caption.has_value());
    titles->addWidget(caption);
    header->addLayout(titles, 1);
    reset = new VORNButton(localized("askai.prompt.reset", "Reset to Default",
                                     "Button that puts the default Ask AI system prompt back"),
                           {VORNButtonStyle::Kind::normal, VORNButtonStyle::Size::small}, [this] {
                               if (options.defaultText)
                                   write(*options.defaultText);
                           });
    header->addWidget(reset, 0, Qt::AlignTop);
    column->addLayout(header);

    edit = new QPlainTextEdit;
    edit->setFrameShape(QFrame::NoFrame);
    edit->setFont(themeFont(12));
    edit->setPlaceholderText(options.placeholder);
    edit->setTabChangesFocus(true);
    edit->document()->setDocumentMargin(2);
    // Filled before the connection below is made, so the starting text is not reported as an edit.
    edit->setPlainText(text);
    // The viewport must not paint its own background, or it would cover the one EditorBox draws.
    // The transparent Base colour in followTheme() serves the same end.
    edit->viewport()->setAutoFillBackground(false);
    useThinScrollBars(edit);
    // The reset button follows the text even while setText() runs; only the report to the caller
    // depends on `showing`.
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        refreshReset();
        if (!showing && onTextChanged)
            onTextChanged(edit->toPlainText());
    });
    column->addWidget(new EditorBox(edit));

    placeholders = new AskAIPlaceholderList([this](const QString& token) {
        write(AskAIPromptFieldRules::appendingToken(edit->toPlainText(), token));
    });
    column->addWidget(placeholders);

    // The signal below tells only of later theme changes, so the first colours are applied by
    // hand.
    followTheme();
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, &AskAIPromptField::followTheme);
    refreshReset();
}

// Unlike setText(), this counts as an edit: `showing` stays false, so the handler reports it. Text
// equal to the current one changes nothing and reports nothing.
void AskAIPromptField::write(const QString& text)
{
    // One assignment, reported once; the caret goes to the end.
    if (edit->toPlainText() == text)
        return;
    edit->setPlainText(text);
    edit->moveCursor(QTextCursor::End);
}

// The equality check matters when the owner hands back what was just typed: setPlainText() would
// put the caret at the start and clear the undo history on every keystroke.
void AskAIPromptField::setText(const QString& text)
{
    if (edit->toPlainText() == text)
        return;
    // textChanged is emitted inside setPlainText(), so the flag has to be raised before the call
    // and lowered after it.
    showing = true;
    edit->setPlainText(text);
    showing = false;
}

QString AskAIPromptField::text() const
{
    return edit->toPlainText();
}

void AskAIPromptField::setDefaultText(const std::optional<QString>& defaultText)
{
    options.defaultText = defaultText;
    refreshReset();
}

void AskAIPromptField::setPlaceholder(const QString& placeholder)
{
    options.placeholder = placeholder;
    edit->setPlaceholderText(placeholder);
}

void AskAIPromptField::setCaption(const std::optional<QString>& text)
{
    caption->setText(text.value_or(QString()));
    caption->setVisible(text.has_value());
}

void AskAIPromptField::refreshReset()
{
    // Hidden, it keeps its place, so the header does not jump.
    const bool shows = AskAIPromptFieldRules::showsReset(edit->toPlainText(), options.defaultText);
    QSizePolicy policy = reset->sizePolicy();
    // Space is kept only while a default exists. Without one the button can't appear, and the
    // header gives its width to the titles.
    policy.setRetainSizeWhenHidden(options.defaultText.has_value());
    reset->setSizePolicy(policy);
    reset->setVisible(shows);
}

void AskAIPromptField::followTheme()
{
    const VORNTheme& theme = vornTheme();
    QPalette palette = edit->palette();
    // All three groups get the same colours, so the text looks the same in an inactive window or a
    // disabled field.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, theme.text);
        palette.setColor(group, QPalette::PlaceholderText, theme.textTertiary);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    edit->setPalette(palette);
}

// setPalette() in followTheme() acts on the child editor, not on this widget, so it does not bring
// another PaletteChange back here.
void AskAIPromptField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        followTheme();
    QWidget::changeEvent(event);
}
