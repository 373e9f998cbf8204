#pragma once

#include <QList>
#include <QTextEdit>

// A shell command shown read-only and selectable, in monospaced type, that
// breaks its lines only at spaces: a flag such as "-u NAME" or "--model=x" never
// splits after its hyphen or inside a word; only a word wider than the whole
// line breaks, between two characters. The joiners that hold each word together
// are for display only: a copy or a selection gives the command's own characters.
// It asks for one line at the command's full length and is as high as the lines
// the width it gets needs. It never scrolls: its text always starts at its top.
class CommandTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit CommandTextView(const QString& command, QWidget* parent = nullptr);

    QString command() const { return source; }
    // The command's characters on each line as drawn, top to bottom.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The page under the view scrolls instead (Ctrl included: no zoom).
    void wheelEvent(QWheelEvent* event) override;

private:
    QString withWordJoiners();
    void holdStill();
    void followTheme();
    // The command's characters between two positions of the shown text.
    QString commandBetween(int from, int to) const;

    QString source;
    // The text drawn (the document's plain text turns some characters into others).
    QString shown;
    // For each character of the shown text, whether it is a joiner put in for display.
    QList<bool> joiner;
    // The last height asked for, by width: the layouts above ask again and
    // again at the same width, and each answer lays the command out anew.
    mutable int measuredWidth = -1;
    mutable int measuredHeight = 0;
};
