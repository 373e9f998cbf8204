#pragma once

#include "Shared/VornError.h"

// Why a screenshot could not be taken.
class ScreenCaptureError : public VornError {
public:
    enum class Case {
        permission,  // the session allows no capture (a Wayland desktop without the screenshot portal)
        noDisplay,
        encoding,
    };

    explicit ScreenCaptureError(Case errorCase);

    Case errorCase() const { return m_case; }
    bool operator==(const ScreenCaptureError& other) const { return m_case == other.m_case; }

private:
    Case m_case;
};
