#pragma once

#include "AskAI/AskAIImage.h"

#include <QCoroTask>
#include <QSize>

// One still picture of the screen under the pointer, without this
// application's own windows, as an attachment whose longest side is at most
// `maxPixelSize`. Throws ScreenCaptureError. On the main thread.
namespace ScreenCapture {

QCoro::Task<AskAIImage> capture(int maxPixelSize);

// The output size for a screen of `points`: scale min(max / longest side, 2).
QSize outputSize(QSize points, int maxPixelSize);

// Whether this session lets an X client see other clients' windows at all.
bool sessionAllowsCapture();

}
