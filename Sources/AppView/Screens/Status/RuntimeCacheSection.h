#pragma once

#include "Net/DTO/RuntimeCacheDTO.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;
class VORNButton;

// A byte count with one decimal from a kilobyte on and GB as the largest unit:
// "512 B", "1.0 KB", "3.5 MB", "2048.0 GB". Steps of 1024; below 0 reads 0 B.
QString formatByteCount(qint64 bytes);

// The server's runtime caches: the memory tier (when the server has one) with
// its fill and entries, the SSD cache's files, size and folder, and the clear
// buttons, which only call back (the screen confirms first).
class RuntimeCacheSection : public QWidget {
    Q_OBJECT

public:
    RuntimeCacheSection(std::function<void()> onClearSsdTap, std::function<void()> onClearHotTap,
                        QWidget* parent = nullptr);

    void setCache(const std::optional<RuntimeCacheDTO>& cache);
    const std::optional<RuntimeCacheDTO>& cache() const { return current; }
    VORNButton* clearSsdButton() const { return clearSsd; }
    VORNButton* clearHotButton() const { return clearHot; }  // absent without a memory tier

    static bool hasMemoryTier(const std::optional<RuntimeCacheDTO>& cache);
    static std::optional<QString> subtitleText(const std::optional<RuntimeCacheDTO>& cache);
    static QString memoryGaugeText(const std::optional<RuntimeCacheDTO>& cache);
    static QString memoryEntriesText(const std::optional<RuntimeCacheDTO>& cache);
    static QString fileCountText(const std::optional<RuntimeCacheDTO>& cache);
    static QString totalSizeText(const std::optional<RuntimeCacheDTO>& cache);

private:
    void rebuild();
    QWidget* buttonsRow();

    std::function<void()> onClearSsdTap;
    std::function<void()> onClearHotTap;
    std::optional<RuntimeCacheDTO> current;
    QVBoxLayout* column;
    QWidget* content = nullptr;
    VORNButton* clearSsd = nullptr;
    VORNButton* clearHot = nullptr;
};
