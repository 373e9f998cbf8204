#pragma once

#include <QWidget>

#include <memory>

class SettingsRowSet;
class ModelSettingsScreenVM;
class VORNClient;

// The speculative-decoding and prefill accelerators of one model: Trellin MTP
// and its depth, the Pellix side-car import, DFlash, VLM MTP and the family
// switches. Blocked switches say why; rows follow the switches they belong to.
class AccelerationSection : public QWidget {
    Q_OBJECT
public:
    AccelerationSection(ModelSettingsScreenVM& vm, std::shared_ptr<VORNClient> client, QWidget* parent = nullptr);

    SettingsRowSet& rowSet() const { return *rows; }

private:
    ModelSettingsScreenVM& vm;
    std::shared_ptr<VORNClient> client;
    SettingsRowSet* rows;
};
