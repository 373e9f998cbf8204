#pragma once

#include <QWidget>

class ThemeText;
class SymbolView;

// A short explanatory hint with a leading symbol, both in the tertiary text colour.
class HintLine : public QWidget {
    Q_OBJECT
public:
    HintLine(const QString& text, const QString& icon, QWidget* parent = nullptr);

    void setText(const QString& text);
    ThemeText* textView() const { return hint; }
    SymbolView* symbolView() const { return symbol; }

private:
    SymbolView* symbol;
    ThemeText* hint;
};
