#pragma once

#include <QWidget>

class ThemeText;

// The title block at the top of a tool screen: an upper-case eyebrow, a large
// title and a subtitle that wraps onto as many lines as it needs.
class ScreenHeader : public QWidget {
    Q_OBJECT
public:
    ScreenHeader(const QString& eyebrow, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    ThemeText* eyebrowText() const { return eyebrow; }

private:
    ThemeText* eyebrow;
};
