#pragma once

#include <optional>
#include <utility>

// A patch member that can also clear a setting: absent (not sent, the server
// keeps its value), null (sent as JSON null, back to the default) or a value.
template<class T>
class PatchField {
public:
    PatchField() = default;
    PatchField(T value) : m_state(State::value), m_value(std::move(value)) {}

    static PatchField null() { PatchField field; field.m_state = State::null; return field; }

    bool isAbsent() const { return m_state == State::absent; }
    bool isNull() const { return m_state == State::null; }
    bool hasValue() const { return m_state == State::value; }
    // The value; only meaningful when hasValue().
    const T& value() const { return *m_value; }

    bool operator==(const PatchField&) const = default;

private:
    enum class State { absent, null, value };
    State m_state = State::absent;
    std::optional<T> m_value;
};
