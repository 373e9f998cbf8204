#pragma once

#include <QWidget>

#include <optional>

class ThemeText;

// The title line of a section: a small upper-case title with letter spacing, an
// optional explanation under it and an optional trailing view at the right end.
// Inset 28 points so its text lines up with the rows of the group below.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                  QWidget* trailing = nullptr, QWidget* parent = nullptr);

    ThemeText* titleText() const { return title; }
    ThemeText* subtitleText() const { return subtitle; }

private:
    ThemeText* title;
    ThemeText* subtitle = nullptr;
};
