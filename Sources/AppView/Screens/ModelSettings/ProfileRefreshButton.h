#pragma once

#include <QAbstractButton>
#include <QTimer>

// The preset group's refresh button: a quiet symbol button whose circle-path
// symbol turns continuously while a refresh runs, when it does not react.
class ProfileRefreshButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProfileRefreshButton(QWidget* parent = nullptr);

    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return refreshing; }
    QString symbol() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool refreshing = false;
    qreal angle = 0;
    QTimer turn;
};
