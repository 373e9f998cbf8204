#pragma once

#include <QAccessibleWidget>

class MarkdownBlockView;

// What assistive technology reads of a rendered Markdown block: a read-only,
// selectable text, its words, its selection and where each character stands.
class MarkdownBlockAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MarkdownBlockAccessible(MarkdownBlockView* view);

    // Makes the blocks use this interface; safe to call more than once.
    static void install();
    // Tells assistive technology that a block's selection changed.
    static void selectionChanged(MarkdownBlockView* view);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    MarkdownBlockView* view() const;
};
