#pragma once

#include <QWidget>

#include <chrono>

class AppServices;
class Popup;
class QHBoxLayout;
class QVBoxLayout;
class StatusUsageHistoryVM;
class ThemeText;

// The usage history block of the Status screen: range and model pickers over
// the recorded totals, one row per model and the day × hour heatmap; or the
// off row, the unavailable notice or a loading indicator. Polls while shown.
class StatusUsageHistorySection : public QWidget {
    Q_OBJECT
public:
    explicit StatusUsageHistorySection(AppServices& services, QWidget* parent = nullptr);
    // `pollPeriod` is the pause after each reply (a seam for tests).
    StatusUsageHistorySection(AppServices& services, std::chrono::milliseconds pollPeriod, QWidget* parent = nullptr);

    StatusUsageHistoryVM& viewModel() const { return *vm; }
    Popup* rangePicker() const { return range; }
    Popup* modelPicker() const { return model; }
    ThemeText* notice() const { return noticeText; }
    // What shows under the pickers and the notice: the off row, the data, the
    // loading indicator, or nothing.
    QWidget* body() const { return current; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildModelPicker();
    void showContent();
    QWidget* makeOffRow();
    QWidget* makeData();
    QWidget* makeLoading();

    StatusUsageHistoryVM* vm;
    QHBoxLayout* pickers;
    Popup* range;
    Popup* model = nullptr;
    ThemeText* noticeText;
    QVBoxLayout* bodySlot;
    QWidget* current = nullptr;
};
