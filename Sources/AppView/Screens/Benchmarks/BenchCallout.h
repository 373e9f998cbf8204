#pragma once

#include <QString>

class QWidget;

// The amber note of the benchmark screens: a symbol, a title and a wrapping
// body on a rounded amber wash.
QWidget* benchCallout(const QString& symbol, const QString& title, const QString& body);
