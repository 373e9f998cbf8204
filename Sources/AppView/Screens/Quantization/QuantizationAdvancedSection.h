#pragma once

#include <QWidget>

class QuantizationScreenVM;
class Row;
class RowSwitch;
class Segmented;
class BenchDisclosure;

// A collapsible group with the text-only, MTP-head, Engram-table and
// precision options. Rows for what the source model lacks are hidden or
// disabled; their values stay.
class QuantizationAdvancedSection : public QWidget {
    Q_OBJECT

public:
    explicit QuantizationAdvancedSection(QuantizationScreenVM& vm, QWidget* parent = nullptr);
    void refresh();

    BenchDisclosure* headerButton() const { return header; }
    QWidget* group() const { return rows; }
    Row* textOnlyRow() const { return textOnly; }
    Row* preserveMtpRow() const { return preserveMtp; }
    Row* engramRow() const { return engram; }
    RowSwitch* preserveMtpSwitch() const { return mtpToggle; }
    Segmented* dtypePicker() const { return dtype; }

private:
    QuantizationScreenVM& vm;
    BenchDisclosure* header;
    QWidget* rows;
    Row* textOnly;
    Row* preserveMtp;
    Row* engram;
    RowSwitch* textToggle;
    RowSwitch* mtpToggle;
    RowSwitch* engramToggle;
    Segmented* dtype;
};
