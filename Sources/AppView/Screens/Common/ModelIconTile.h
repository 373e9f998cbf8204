#pragma once

#include <QWidget>

// A square tile with a symbol at half its side, in the secondary text colour,
// on the control background with a hairline border: the icon of a model.
class ModelIconTile : public QWidget {
    Q_OBJECT

public:
    ModelIconTile(const QString& symbol, int side, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol;
};
