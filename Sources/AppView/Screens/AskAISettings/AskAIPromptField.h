#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AskAIPlaceholderList;
class QPlainTextEdit;
class ThemeText;
class VORNButton;

// The multi-line prompt editor of the Ask AI settings: a label with an
// optional caption, "Reset to Default" while a known default differs from the
// text, the editor (96 points high, scrolling inside) and the placeholder list,
// whose tokens are appended at the end of the text.
//
// The caller owns the text: every edit, reset and insertion goes to
// `onTextChanged`; setText() shows the caller's value. Reading the clipboard
// asks nobody on this desktop, so the clipboard warning never shows here.
class AskAIPromptField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        std::optional<QString> caption;
        QString placeholder;
        std::optional<QString> defaultText;  // absent: no reset button
    };

    AskAIPromptField(const QString& text, Options options, std::function<void(const QString&)> onTextChanged,
                     QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    void setDefaultText(const std::optional<QString>& defaultText);
    void setPlaceholder(const QString& placeholder);
    void setCaption(const std::optional<QString>& caption);

    QPlainTextEdit* editor() const { return edit; }
    VORNButton* resetButton() const { return reset; }
    AskAIPlaceholderList* placeholderList() const { return placeholders; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void write(const QString& text);
    void refreshReset();
    void followTheme();

    Options options;
    std::function<void(const QString&)> onTextChanged;
    ThemeText* caption;
    VORNButton* reset;
    QPlainTextEdit* edit;
    AskAIPlaceholderList* placeholders;
    bool showing = false;  // setText() in progress: no echo to the caller
};
