#pragma once

#include "Theme/Components/TypingHold.h"

#include <QWidget>

#include <functional>

class QPlainTextEdit;

// The editor of a guided-decoding grammar: a few lines of monospaced text on
// the input background, with a sample rule as placeholder while it is empty.
// Every keystroke reports the whole text; setText() shows the caller's value
// without reporting it back; a reload after the user's own save is held back
// while they type (see TypingHold), and keeps the caret where it was.
class GrammarEditor : public QWidget {
    Q_OBJECT
public:
    GrammarEditor(const QString& text, std::function<void(const QString&)> onTextChanged, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPlainTextEdit* editor() const { return edit; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followTheme();
    void showText(const QString& text);

    QPlainTextEdit* edit;
    std::function<void(const QString&)> onTextChanged;
    TypingHold hold;
};
