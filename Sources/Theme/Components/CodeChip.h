#pragma once

#include "Theme/Components/CopiedFlag.h"

#include <QWidget>

#include <optional>

// A value in a monospaced chip (cut in the middle when it does not fit); a click
// anywhere on the chip copies it and shows a check mark for 1.4 seconds.
class CodeChip : public QWidget {
    Q_OBJECT
public:
    explicit CodeChip(const QString& value, std::optional<int> maxWidth = std::nullopt, QWidget* parent = nullptr);

    void setValue(const QString& value);
    QString value() const { return text; }
    bool isCopied() const { return flag.isCopied(); }
    const CopiedFlag& confirmation() const { return flag; }
    // The value as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int textWidth() const;

    QString text;
    CopiedFlag flag;
};
