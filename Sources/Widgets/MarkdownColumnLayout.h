#pragma once

#include <QLayout>
#include <QList>
#include <QPair>

// A column of rendered Markdown: its items one below the other, each as wide
// as the column and as tall as it wants to be at that width, with no spacing
// but the spacer items put between them. It remembers its height for the
// last few widths it was asked about until an item changes: the layouts
// above it ask at more than one width on every pass, and a box layout that
// keeps one would measure every block of a long answer again each time.
class MarkdownColumnLayout final : public QLayout {
public:
    explicit MarkdownColumnLayout(QWidget* parent = nullptr);
    ~MarkdownColumnLayout() override;

    void addSpacing(int height);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    // Puts an item in another's place and hands the other back.
    QLayoutItem* replaceAt(int index, QLayoutItem* item);
    int count() const override { return int(items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override { return heightForWidth(width); }
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

    // The room an item takes in a column at a width.
    static int heightOf(QLayoutItem* item, int width);

private:
    static void place(QLayoutItem& item, const QRect& frame);

    QList<QLayoutItem*> items;
    mutable QList<QPair<int, int>> heights;  // width asked about, height
    mutable QSize hint;
    mutable QSize minimum;
};
