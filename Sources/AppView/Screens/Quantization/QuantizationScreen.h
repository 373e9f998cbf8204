/*
 * The widget declared here gathers the parts of the quantization section around one view model:
 * the form sections, the estimate strip, a banner, a hint, two task lists and a card. The private
 * show... methods each cover one part of the display, while the public accessors hand out the same
 * child widgets that the screen holds. EstimateInputs is a snapshot of the form that can be
 * compared as a whole, with the last one kept in `watched`. The upload sheet is held differently
 * from the other parts, because it can disappear on its own.
 */
#pragma once

#include "AppView/Screens/Quantization/QuantizationQueueRow.h"
#include "AppView/Screens/Common/TaskListSection.h"
#include "AppView/Screens/Quantization/QuantizationUploadRow.h"
#include "AppView/ViewModels/Quantization/QuantizationScreenVM.h"

#include <QPointer>
#include <QWidget>

class AppServices;
class HintLine;
class MessageBanner;
class QuantizationAboutCard;
class QuantizationAdvancedSection;
class QuantizationEnhancedSection;
class QuantizationEstimateStrip;
class QuantizationSourceSection;
class UploadSheet;

// The Quantization section: pick a full-precision model, a Zq level and
// options, see the estimate, start a job on the server and follow the
// quantization and upload jobs. Owns its view model; polls only while shown.
using QuantizationQueueSection = TaskListSection<QuantizationQueueRow, ZQTaskDTO>;
using QuantizationUploadsSection = TaskListSection<QuantizationUploadRow, HFUploadTaskDTO>;

class QuantizationScreen : public QWidget {
    Q_OBJECT

public:
    explicit QuantizationScreen(AppServices& services, QWidget* parent = nullptr);
    // With the view model's timers and token store given (tests).
    QuantizationScreen(AppServices& services, QuantizationScreenVM::Timing timing,
                       QuantizationScreenVM::TokenStore tokens, QWidget* parent = nullptr);
    ~QuantizationScreen() override;

    QuantizationScreenVM& viewModel() const { return *vm; }
    QuantizationSourceSection* sourceSection() const { return source; }
    QuantizationEstimateStrip* estimateStrip() const { return strip; }
    QuantizationEnhancedSection* enhancedSection() const { return enhanced; }
    QuantizationAdvancedSection* advancedSection() const { return advanced; }
    MessageBanner* banner() const { return messages; }
    HintLine* emptyHint() const { return hint; }
    QuantizationQueueSection* queueSection() const { return queue; }
    QuantizationUploadsSection* uploadsSection() const { return uploads; }
    UploadSheet* uploadSheet() const;
    QuantizationAboutCard* aboutCard() const { return about; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The form values a new estimate depends on, as last seen.
    struct EstimateInputs {
        QString selectedModelPath;
        double zqLevel = 0;
        bool preserveMtp = false;
        bool preserveNgram = false;
        bool textOnly = false;
        QString dtype;
        // Compares member by member, so a field added to the struct takes part without further
        // code. The doubles are compared exactly, with no tolerance.
        bool operator==(const EstimateInputs&) const = default;
    };
    void build();
    EstimateInputs estimateInputs() const;
    void formChanged();
    void showForm();
    void showEstimate();
    void showBanners();
    void showModels();
    void showTasks();
    void showUploadTasks();
    void showUploadSheet();

    // Held by reference, so the services must outlive the screen.
    AppServices& services;
    QuantizationScreenVM* vm;
    EstimateInputs watched;
    QuantizationSourceSection* source;
    QuantizationEstimateStrip* strip;
    QuantizationEnhancedSection* enhanced;
    QuantizationAdvancedSection* advanced;
    MessageBanner* messages;
    QWidget* hintBox;
    HintLine* hint;
    QuantizationQueueSection* queue;
    QuantizationUploadsSection* uploads;
    QuantizationAboutCard* about;
    // UploadSheet::present() makes the sheet delete itself on close. QPointer then turns null,
    // where a plain pointer would be left dangling; test it before each use.
    QPointer<UploadSheet> sheet;
};
