#pragma once

#include <QFont>

class QBoxLayout;
class QWidget;

// First-baseline alignment of the views on one line, as SectionHeader and
// HintLine need: views are placed from the top and moved down so that their
// first text baselines (or a symbol's middle and the capitals' middle) meet.

// The distance from a widget's top to the baseline of its first line of text at
// its preferred height: the first line of a ThemeText, or, for a control that
// centres one line of its font vertically (buttons, pickers), that line.
int firstBaseline(const QWidget* widget);
// The top of a `points` symbol that sits level with the first line of text in
// `font`: its middle on the middle of the line's capitals.
int symbolTopOnFirstLine(const QFont& font, qreal points);
// Adds `widget` to `line` top-aligned, `offset` points below the line's top.
void addLowered(QBoxLayout* line, QWidget* widget, int offset, int stretch, Qt::Alignment horizontal);
