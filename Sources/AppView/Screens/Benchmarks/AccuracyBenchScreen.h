#pragma once

#include <QWidget>

class AccuracyBenchConfiguration;
class AccuracyBenchQueue;
class AccuracyBenchResults;
class AccuracyBenchScreenVM;
class AccuracyBenchTextExport;
class AppServices;
class MessageBanner;
class QMessageBox;
class QVBoxLayout;

// The Accuracy benchmark section: the header, the configuration, the queue,
// the error banner, the results and (while there are results) the text export.
// It keeps no state of its own: it shows the one long-lived view model and
// hands every action to it. Each time it is shown the view model reloads the
// models and (re)starts its polling, which goes on after the screen is gone.
class AccuracyBenchScreen : public QWidget {
    Q_OBJECT
public:
    AccuracyBenchScreen(AppServices& services, AccuracyBenchScreenVM& vm, QWidget* parent = nullptr);

    AccuracyBenchConfiguration* configuration() const { return config; }
    AccuracyBenchQueue* queue() const { return queueSection; }
    MessageBanner* banner() const { return messages; }
    AccuracyBenchResults* results() const { return resultsSection; }
    AccuracyBenchTextExport* textExport() const { return exportSection; }
    // The question "Clear all" asks before anything is erased, while it is open.
    QMessageBox* clearConfirmation() const { return asking; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showChoices();
    void showStatus();
    void showResults();
    void showError();
    void confirmClear();

    AppServices& services;
    AccuracyBenchScreenVM& vm;
    QVBoxLayout* column;
    AccuracyBenchConfiguration* config;
    AccuracyBenchQueue* queueSection;
    MessageBanner* messages;
    AccuracyBenchResults* resultsSection;
    AccuracyBenchTextExport* exportSection = nullptr;
    QMessageBox* asking = nullptr;
};
