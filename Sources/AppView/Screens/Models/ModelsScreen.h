#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppServices;
class ModelsScreenVM;
class QVBoxLayout;

// The Models section: the loaded models above the whole library, and a footer
// with the last error. Keeps no state of its own: it shows and drives the one
// long-lived ModelsScreenVM, and polls the list only while shown.
class ModelsScreen : public QWidget {
    Q_OBJECT

public:
    ModelsScreen(AppServices& services, ModelsScreenVM& vm, QWidget* parent = nullptr);
    ~ModelsScreen() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void showError();
    QWidget* makeActiveSection();
    QWidget* makeLibrarySection();
    QWidget* makeActiveRow(int index, int count);
    void confirmRemove();
    QWidget* makeCheckUpdatesButton();
    void presentUpdateSheet();
    QCoro::Task<> startUpdate(QString repo, std::optional<QList<QString>> files);

    AppServices& services;
    ModelsScreenVM& vm;
    QVBoxLayout* sections = nullptr;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
    QPointer<QWidget> updateSheet;
};
