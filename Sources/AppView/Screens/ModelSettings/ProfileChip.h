#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPainter;
class QRectF;
class QLineEdit;
class SymbolView;
class ThemeText;

// One profile's capsule in a chip group. Its look tells whether the profile is
// active, the base of the working edits or previewed. A double click wins over
// a single click: the single click acts only once the platform's double-click
// interval has passed without a second click. While renaming, the chip holds
// a field; Return and leaving the field commit, Escape cancels.
class ProfileChip : public QWidget {
    Q_OBJECT
public:
    struct Flags {
        bool active = false;
        bool basedOn = false;
        bool previewed = false;
        bool operator==(const Flags&) const = default;
    };
    struct Callbacks {
        std::function<void()> onSingleClick;
        std::function<void()> onDoubleClick;
        std::function<void(const QString&)> onRenameCommit;
        std::function<void()> onRenameCancel;
    };
    ProfileChip(const QString& name, const QString& displayText, QColor groupColor, Callbacks callbacks,
                QWidget* parent = nullptr);

    const QString& name() const { return chipName; }
    QString displayText() const;
    void setFlags(const Flags& flags);
    Flags flags() const { return chipFlags; }
    // Turns the label into a rename field holding `text`, focused once shown.
    void startRenaming(const QString& text);
    void stopRenaming();
    bool isRenaming() const { return field != nullptr; }
    QLineEdit* renameField() const { return field; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintOutline(QPainter& painter, const QRectF& box) const;
    void refreshLook();
    void resizeField();

    QString chipName;
    QColor groupColor;
    Callbacks callbacks;
    Flags chipFlags;
    QHBoxLayout* row;
    SymbolView* check;
    ThemeText* label;
    QLineEdit* field = nullptr;
    QTimer singleClick;
    bool releaseOfDoubleClick = false;
};
