#pragma once

#include "Net/DTO/AccuracyResultDTO.h"

#include <QWidget>

#include <memory>

class BenchDisclosure;
class CopiedFlag;
class QTextEdit;
class VORNButton;

// The results as plain text, one line per result, behind a disclosure, and a
// button that copies the whole text and confirms it for a moment. Created
// anew whenever results appear, so it starts closed and showing "Copy".
class AccuracyBenchTextExport : public QWidget {
    Q_OBJECT
public:
    explicit AccuracyBenchTextExport(QWidget* parent = nullptr);
    ~AccuracyBenchTextExport() override;

    void setResults(const QList<AccuracyResultDTO>& results);
    QString textDump() const;
    void copyToClipboard();

    BenchDisclosure* disclosure() const { return toggle; }
    VORNButton* copyButton() const { return copy; }
    QTextEdit* dumpArea() const { return dump; }

private:
    void styleDump();
    void fitDump();

    QList<AccuracyResultDTO> results;
    BenchDisclosure* toggle;
    VORNButton* copy;
    QTextEdit* dump;
    std::unique_ptr<CopiedFlag> copied;
};
