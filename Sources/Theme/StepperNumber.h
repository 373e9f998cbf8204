#pragma once

#include <QString>

#include <optional>

// The number behind a numeric text field's stepper. Text is read and written in
// the C locale's notation whatever the user's region, so "1,5" is never 1.5.
struct StepperNumber {
    struct Range {
        double lower = 0;
        double upper = 0;
    };

    // 0 for empty text, a leading blank or control character, or text that is
    // not wholly a number (trailing spaces, units, commas).
    static double read(const QString& text);
    // Plain decimal, "." separator, no grouping, no exponent, at most six fraction digits.
    static QString write(double value);
    // One step up (direction > 0) or down, kept within the range when one is given.
    static double stepped(double value, int direction, std::optional<Range> range, std::optional<double> step);
    // Read, step and write: the text a step leaves in the field.
    static QString stepText(const QString& text, int direction, std::optional<Range> range, std::optional<double> step);
};
