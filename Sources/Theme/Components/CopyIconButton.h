#pragma once

#include "Theme/Components/CopiedFlag.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

// A bare copy symbol in a 22-point square beside content that shows a value some
// other way. Copies `value`, or, with a loader, whatever the loader returns on
// each click (a failing loader copies nothing and shows nothing).
class CopyIconButton : public QWidget {
    Q_OBJECT
public:
    using ValueLoader = std::function<QCoro::Task<QString>()>;

    CopyIconButton(const QString& value, ValueLoader valueLoader, const QString& helpText, QWidget* parent = nullptr);

    // What the next click copies (when there is no loader).
    void setValue(const QString& newValue) { value = newValue; }
    const QString& currentValue() const { return value; }
    bool isCopied() const { return flag.isCopied(); }
    // What it copies is a secret (it may hold a key): kept out of clipboard histories.
    void setSecret(bool on) { secret = on; }
    const CopiedFlag& confirmation() const { return flag; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void copy();
    void paste(const QString& text);

    QString value;
    ValueLoader loader;
    CopiedFlag flag;
    bool secret = false;
};
