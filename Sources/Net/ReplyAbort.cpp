/*
 * Aborts a running reply without deleting it.
 */
#include "Net/ReplyAbort.h"

#include <QNetworkReply>

void abortReply(QNetworkReply& reply)
{
    // Aborting sets an error, so repeated calls do nothing.
    if (reply.isRunning() && reply.error() == QNetworkReply::NoError)
        reply.abort();
}
