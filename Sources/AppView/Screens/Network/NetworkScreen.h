#pragma once

#include "AppView/ViewModels/Network/NetworkScreenVM.h"

#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class AppServices;
class QVBoxLayout;
class TextInput;

// The Network section: the server's outgoing proxies and its CA bundle, with
// Reset Defaults and Apply in the footer, over a view model of its own that
// loads when the screen is shown.
class NetworkScreen : public QWidget {
    Q_OBJECT

public:
    explicit NetworkScreen(AppServices& services, QWidget* parent = nullptr);

    NetworkScreenVM& viewModel() const { return *vm; }
    TextInput* field(NetworkScreenVM::Field which) const { return fields.value(which); }
    QMessageBox* resetNotice() const { return notice; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeRow(NetworkScreenVM::Field which, const QString& label, const std::optional<QString>& sublabel,
                     bool isLast, const QString& placeholder);
    void showState();

    AppServices& services;
    NetworkScreenVM* vm;
    QMap<NetworkScreenVM::Field, TextInput*> fields;
    QVBoxLayout* footerSlot = nullptr;
    QWidget* footer = nullptr;
    QPointer<QMessageBox> notice;
};
