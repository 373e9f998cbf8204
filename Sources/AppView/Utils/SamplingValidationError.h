#pragma once

#include <QString>

#include <optional>
#include <utility>

// Why a typed setting cannot be saved, in the words the screen shows unchanged.
struct SamplingValidationError {
    QString message;
};

// A validator's answer: the number it read, or the error.
template<class T>
class SettingValidation {
public:
    SettingValidation(T value) : m_value(std::move(value)) {}
    SettingValidation(SamplingValidationError error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    const QString& message() const { return m_error.message; }

private:
    std::optional<T> m_value;
    SamplingValidationError m_error;
};
