#pragma once

#include <QWidget>

// One row of a settings card: a symbol, a title over a subtitle of at most
// two lines, and the row's control against the trailing edge.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString& icon, const QString& title, const QString& subtitle, QWidget* content,
               QWidget* parent = nullptr);
};
