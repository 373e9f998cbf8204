#pragma once

#include "Theme/Components/TypingHold.h"
#include "Theme/StepperNumber.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class ThemeText;

// The single-line entry field of settings screens: plain, secure (masked) or
// numeric with a stepper, with an optional unit text at its trailing end and an
// optional fixed width. The caller owns the text: typing and steps report it
// through `onTextChanged`; setText() shows the caller's value, with the caret at
// its end. While the user is typing in the field (see TypingHold), a reload after
// their own save is held back and shown when editing ends, unless the user typed
// again meanwhile: such a reload never rewrites what is being typed. The stepper
// repeats while held, and the Up and Down keys step a focused numeric field.
class TextInput : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString titleKey; // accessible name; not drawn
        QString placeholder;
        bool isSecure = false;
        bool mono = false;
        bool isNumeric = false;
        std::optional<StepperNumber::Range> range;
        std::optional<double> step;
        std::optional<QString> suffix;
        std::optional<int> width;
        std::function<void()> onStep;
        // Called when the field loses focus, after a held value was shown.
        std::function<void()> onFocusLost;
        // The key a refusal names this field by (a setting's name): the screen's
        // banner marks the field while an error that belongs to it is shown.
        QString field;
    };

    TextInput(const QString& text, Options options, std::function<void(const QString&)> onTextChanged,
              QWidget* parent = nullptr);

    void setText(const QString& text);
    // Marks the field as the one a refusal names: its border turns the error colour.
    void setInvalid(bool on);
    bool isInvalid() const { return invalid; }
    const QString& fieldKey() const { return options.field; }
    // Marks each input under `scope` that has a key: those whose key is in `keys`, no others.
    static void markRefused(const QWidget* scope, const QSet<QString>& keys);
    QString text() const;
    QLineEdit* field() const { return edit; }
    // One step of the stepper: +1 up, -1 down. Writes the text, then calls onStep.
    void step(int direction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverlay();
    // Shows a value in place of the field's text; the caret and selection stay where they were.
    void showKeepingCaret(const QString& text);
    void followTheme();

    Options options;
    std::function<void(const QString&)> onTextChanged;
    bool invalid = false;
    QLineEdit* edit;
    ThemeText* suffixText = nullptr;
    QWidget* stepper = nullptr;
    TypingHold hold;
};
