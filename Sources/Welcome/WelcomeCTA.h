#pragma once

#include <QAbstractButton>
#include <QTimer>

#include <functional>
#include <optional>

// The wizard's filled call to action: white label (and a symbol after it) on
// the accent colour; a spinner before the label while busy; dimmed when disabled.
class WelcomeCTA : public QAbstractButton {
    Q_OBJECT
public:
    WelcomeCTA(const QString& title, std::optional<QString> systemImage, bool isBusy, int width,
               std::function<void()> action, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return busy; }
    // The label's font after shrinking (to at most 86 %) to fit the width.
    QFont fittedFont() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int contentWidth(const QFont& font) const;
    void paintSpinner(QPainter& painter, const QRectF& box) const;

    std::optional<QString> symbol;
    bool busy = false;
    QTimer spin;
    int spinStep = 0;
};
