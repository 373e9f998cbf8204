#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppServices;
class PerformanceScreenVM;
struct PerformanceWorking;
class QVBoxLayout;
class Row;

// The Performance section: scheduler, memory guard and lifecycle, and cache
// settings of the server, the memory ceiling's explanation, and Reset Defaults
// and Apply in the footer, over a view model of its own that loads when shown.
class PerformanceScreen : public QWidget {
    Q_OBJECT

public:
    explicit PerformanceScreen(AppServices& services, QWidget* parent = nullptr);

    PerformanceScreenVM& viewModel() const { return *vm; }
    QMessageBox* resetNotice() const { return notice; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSchedulerSection();
    QWidget* makeMemorySection();
    QWidget* makeCacheSection();
    QWidget* makePreview();
    // A text field bound to one working text.
    QWidget* field(QString PerformanceWorking::*member, const QString& placeholder, int width,
                   const std::optional<QString>& suffix = std::nullopt);
    QWidget* toggle(bool PerformanceWorking::*member);
    void showState();

    AppServices& services;
    PerformanceScreenVM* vm;
    // Each control's refresh from the view model, run on every change.
    QList<std::function<void()>> refreshers;
    Row* tierRow = nullptr;
    Row* ceilingRow = nullptr;
    Row* ssdDirRow = nullptr;
    QWidget* previewRow = nullptr;
    QVBoxLayout* previewColumn = nullptr;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
    QPointer<QMessageBox> notice;
};
