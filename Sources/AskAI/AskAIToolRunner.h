#pragma once

#include "AskAI/AskAIEndpoint.h"
#include "AskAI/AskAIToolRunning.h"

#include <QMap>

#include <functional>

// Runs web search and page fetch through the server's model API and takes
// screenshots itself. Keeps no state between calls.
class AskAIToolRunner final : public AskAIToolRunning {
public:
    using Capture = std::function<QCoro::Task<AskAIImage>(int maxPixelSize)>;

    // A tool answer longer than this reaches the model cut, with a note saying so.
    static constexpr qsizetype maxToolTextBytes = 2 * 1024 * 1024;

    // `capture` defaults to the screen under the pointer.
    AskAIToolRunner(AskAIEndpoint endpoint, int screenshotPixels, Capture capture = {});

    QCoro::Task<AskAIToolResult> run(ChatToolCall call) const override;

    const AskAIEndpoint& endpoint() const { return m_endpoint; }
    int screenshotPixels() const { return m_screenshotPixels; }

private:
    QCoro::Task<AskAIToolResult> web(QString path, QMap<QString, QString> body) const;
    QCoro::Task<AskAIToolResult> screen() const;

    AskAIEndpoint m_endpoint;
    int m_screenshotPixels;
    Capture m_capture;
};
