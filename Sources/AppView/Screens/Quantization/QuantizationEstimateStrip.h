#pragma once

#include <QWidget>

class ThemeText;

// Three pills with the predicted peak memory, effective bits per weight and
// output size. An empty input means "not computed yet" and shows a fallback.
class QuantizationEstimateStrip : public QWidget {
    Q_OBJECT

public:
    explicit QuantizationEstimateStrip(QWidget* parent = nullptr);
    void setTexts(const QString& memoryText, const QString& bpwText, const QString& outputSizeText);

    QString memoryPill() const;
    QString bpwPill() const;
    QString outputPill() const;

private:
    ThemeText* memory;
    ThemeText* bpw;
    ThemeText* output;
};
