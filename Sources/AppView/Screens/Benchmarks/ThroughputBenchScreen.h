#pragma once

#include <QWidget>

class AppServices;
class BenchDisclosure;
class MessageBanner;
class QTextEdit;
class QVBoxLayout;
class ThemeText;
class ThroughputBenchConfiguration;
class ThroughputBenchScreenVM;
class VORNButton;

// The Throughput benchmark section: the header and the machine, the run form,
// the card of a waiting or running run, the error banner, the result tables
// and the text export. It keeps no benchmark state: it shows the one
// long-lived view model and hands Run and Cancel to it.
class ThroughputBenchScreen : public QWidget {
    Q_OBJECT
public:
    ThroughputBenchScreen(AppServices& services, ThroughputBenchScreenVM& vm, QWidget* parent = nullptr);

    ThroughputBenchConfiguration* configuration() const { return config; }
    QWidget* exportSection() const { return exportBox; }
    VORNButton* copyButton() const { return copy; }
    QTextEdit* exportView() const { return exportText; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDevice();
    void showRun();
    void showResults();
    void showUpload();
    void fitExportHeight();
    QWidget* makeExport();

    AppServices& services;
    ThroughputBenchScreenVM& vm;
    ThemeText* deviceText;
    QWidget* deviceLine;
    ThroughputBenchConfiguration* config;
    QVBoxLayout* progressSlot;
    MessageBanner* messages;
    QVBoxLayout* tablesSlot;
    QWidget* exportBox;
    BenchDisclosure* exportToggle;
    VORNButton* copy;
    QTextEdit* exportText;
    QVBoxLayout* uploadSlot;
};
