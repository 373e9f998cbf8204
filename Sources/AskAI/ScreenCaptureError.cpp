/*
 * Maps each screenshot failure to the message its base error carries and keeps the case itself for
 * comparison.
 */
#include "AskAI/ScreenCaptureError.h"

namespace {

QString describe(ScreenCaptureError::Case errorCase)
{
    switch (errorCase) {
    case ScreenCaptureError::Case::permission: return QStringLiteral("Screen recording permission is off for Vorn.");
    case ScreenCaptureError::Case::noDisplay: return QStringLiteral("No display to capture.");
    case ScreenCaptureError::Case::encoding: return QStringLiteral("The screenshot could not be encoded.");
    }
    // The switch names each case and has no default, so a compiler can flag a new one.
    return {};
}

}

ScreenCaptureError::ScreenCaptureError(Case errorCase)
    : VornError(describe(errorCase))
    , m_case(errorCase)
{
}
