#pragma once

#include "AppView/ViewModels/Downloads/DownloadSource.h"
#include "Net/DTO/HFModelFormat.h"
#include "Net/DTO/HFModelInfo.h"

#include <QWidget>

#include <functional>
#include <optional>

class Popup;
class QVBoxLayout;
class SectionHeader;
class VORNButton;

// "Suggested Models": the format (Hugging Face only) and sort pop-ups and a
// reload button in the header, then at most fifteen models, each with its
// model card button and Get.
class DownloadsSuggestedSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxRows = 15;

    struct Actions {
        std::function<void(SuggestedSort)> sort;
        std::function<void(HFModelFormat)> format;
        std::function<void(const QString&)> get;
        std::function<void()> refresh;
        std::function<void(const QString&)> showCard;
    };

    explicit DownloadsSuggestedSection(Actions actions, QWidget* parent = nullptr);
    // `format` none: the hub has no format choice (ModelScope).
    void show(const QList<HFModelInfo>& models, SuggestedSort sort, std::optional<HFModelFormat> format,
              bool isLoading);
    // "Filtered by free RAM" unless there are no models or the filter is GGUF.
    static std::optional<QString> hint(bool hasModels, std::optional<HFModelFormat> format);

private:
    void rebuildRows(const QList<HFModelInfo>& models, bool isLoading);

    Actions actions;
    QVBoxLayout* column;
    Popup* formatPopup;
    Popup* sortPopup;
    VORNButton* reload;
    QWidget* header = nullptr;
    QWidget* group = nullptr;
    QList<HFModelInfo> shownModels;
    std::optional<QString> shownHint;
    bool shownLoading = false;
    bool built = false;
};
