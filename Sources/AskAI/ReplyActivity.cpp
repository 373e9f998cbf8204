#include "AskAI/ReplyActivity.h"

ReplyActivity::ReplyActivity(QNetworkReply* reply)
{
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyActivity::changed);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyActivity::changed);
    connect(reply, &QNetworkReply::finished, this, &ReplyActivity::changed);
    m_headLimit.setSingleShot(true);
    connect(&m_headLimit, &QTimer::timeout, this, [this] {
        m_headTimedOut = true;
        emit changed();
    });
}

void ReplyActivity::limitHead(std::chrono::milliseconds limit)
{
    m_headLimit.start(limit);
}
