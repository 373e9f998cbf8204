#pragma once

#include "Theme/ThemeColor.h"

#include <QString>
#include <QWidget>

#include <functional>

class ThemeText;

// A warning or error line of the Ask AI settings rows: a triangle and wrapping
// 12-point text in one colour, and optionally a small button at the trailing
// end (the voice section's microphone and missing-model warnings).
class AskAISettingsNotice : public QWidget {
    Q_OBJECT
public:
    AskAISettingsNotice(const QString& text, QColor VORNTheme::*color, const QString& button = QString(),
                        std::function<void()> action = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    ThemeText* textView() const { return label; }

private:
    ThemeText* label;
};
