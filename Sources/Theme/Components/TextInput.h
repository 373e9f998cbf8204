#pragma once

#include "Theme/StepperNumber.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class ThemeText;

// The single-line entry field of settings screens: plain, secure (masked) or
// numeric with a stepper, with an optional unit text at its trailing end and an
// optional fixed width. The caller owns the text: typing and steps report it
// through `onTextChanged`; setText() shows the caller's value. The stepper repeats
// while held, and the Up and Down keys step a focused numeric field.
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
    };

    TextInput(const QString& text, Options options, std::function<void(const QString&)> onTextChanged,
              QWidget* parent = nullptr);

    void setText(const QString& text);
    // Marks the field as the one a refusal names: its border turns the error colour.
    void setInvalid(bool on);
    bool isInvalid() const { return invalid; }
    QString text() const;
    QLineEdit* field() const { return edit; }
    // One step of the stepper: +1 up, -1 down. Writes the text, then calls onStep.
    void step(int direction);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverlay();
    void followTheme();

    Options options;
    std::function<void(const QString&)> onTextChanged;
    bool invalid = false;
    QLineEdit* edit;
    ThemeText* suffixText = nullptr;
    QWidget* stepper = nullptr;
};
