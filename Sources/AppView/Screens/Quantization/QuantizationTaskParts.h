#pragma once

#include "Net/DTO/HFUploadTaskDTO.h"
#include "Net/DTO/ZQTaskDTO.h"

#include <QList>
#include <QString>

#include <functional>

class CapsuleText;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;
class ProgressBar;
class VORNButton;

// The pieces the quantization and upload task rows are built from.
namespace QuantizationTaskParts {

// The bar's filled share of a percentage: within 0...1, 0 for not-a-number.
double progressFraction(double percent);
// The percentage to the nearest whole number, halves away from zero ("38%"), unclamped.
qint64 roundedPercent(double percent);
// "59s", "1m 0s", "62m 5s": whole minutes and seconds, no hours.
QString elapsedText(double seconds);

CapsuleText* quantizationChip(const ZQTaskDTO& task);
CapsuleText* uploadChip(const HFUploadTaskDTO& task);
// The task's bar, running from pink to purple.
ProgressBar* progressBar(double percent);
// A new, empty content column for `row`, in place of `body` (dropped once
// control returns: a press may be what led here).
QVBoxLayout* replaceBody(QWidget* row, QWidget*& body);
// The head line of a row: its symbol, the task's name cut in the middle, its chip.
QHBoxLayout* headLine(const QString& symbol, const QString& name, CapsuleText* chip);
// Under a running task's bar: `leading` (none: nothing) on the left, the percentage on the right.
QHBoxLayout* progressLine(QWidget* leading, const QString& percent);
// The task's own failure in red, when it has one.
void addError(QVBoxLayout* column, const QString& error);
// The "xmark" button of a row; what it does is decided when it is pressed.
VORNButton* closeButton(const QString& tooltip, std::function<void()> action);

}
