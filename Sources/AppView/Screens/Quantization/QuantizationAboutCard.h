#pragma once

#include <QWidget>

class QAbstractButton;
class ListGroup;
class SymbolView;

// The collapsible card at the end of the Quantization screen that explains
// the method: standard Zq, what Zqe adds and how its calibration works. Static
// text; it starts closed, and its body exists only while it is open.
class QuantizationAboutCard : public QWidget {
    Q_OBJECT

public:
    explicit QuantizationAboutCard(QWidget* parent = nullptr);

    bool isOpen() const { return body != nullptr; }
    QAbstractButton* headerButton() const { return header; }
    QWidget* content() const { return body; }

private:
    void toggle();
    void buildBody();

    QAbstractButton* header;
    SymbolView* chevron;
    ListGroup* card;
    QWidget* divider = nullptr;
    QWidget* body = nullptr;
};
