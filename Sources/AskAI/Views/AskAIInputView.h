#pragma once

#include "AskAI/AskAIInputCommand.h"

#include <QTextEdit>

#include <functional>

class QMimeData;

// The Ask prompt: plain multi-line text that grows from one line to eight and
// then scrolls, reporting the height it needs. The keys that matter to Ask
// become commands; pasted or dropped images go to `onPasteImages`, and text
// is pasted as usual when it declines them.
class AskAIInputView final : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int maxLines = 8;
    static constexpr int inset = 2;  // above and below the text

    explicit AskAIInputView(QWidget* parent = nullptr);

    // The font of every prompt, and the one its lines are measured in.
    static const QFont& promptFont();

    // An outside change of the text: the caret goes to the end and the undo
    // history is emptied; a running composition is never overwritten.
    void showText(const QString& text);
    void setSuggestionsVisible(bool visible) { suggestionsVisible = visible; }
    void setSendOnEnter(bool on) { sendOnEnter = on; }
    void setOnPasteImages(std::function<bool(const QMimeData&)> take) { onPasteImages = std::move(take); }

    // The height last reported through neededHeightChanged.
    double neededHeight() const { return reportedHeight; }
    bool isComposing() const { return composing; }

signals:
    void textEdited(const QString& text);
    void command(AskAIInputCommand command);
    void neededHeightChanged(double height);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commitComposition();
    void measure();
    bool offersImages(const QMimeData* source) const;

    bool suggestionsVisible = false;
    bool sendOnEnter = false;
    bool composing = false;
    bool showingText = false;
    bool dropping = false;
    double reportedHeight = 0;
    double pendingHeight = -1;
    QString preedit;
    std::function<bool(const QMimeData&)> onPasteImages;
};
