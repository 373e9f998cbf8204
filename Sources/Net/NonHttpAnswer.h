#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkRequest>

#include <chrono>

// Qt reports a server that answers with bytes that are not HTTP as one that
// closed the connection (it drops such a connection and tries once more). To
// tell the two apart, `probe` sends the same request (method, headers and
// body) once more over a plain connection of its own and looks at the first
// bytes of that answer: true when some came and they do not begin an HTTP
// status line. A server's odd answer may depend on the method or the body, so
// only the request that failed is judged. False for a server that closes
// without a byte, stays silent within `limit`, or cannot be reached, and for
// any scheme but plain http.
namespace NonHttpAnswer {

QCoro::Task<bool> probe(QNetworkRequest request, QByteArray method, QByteArray body = {},
                        std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

}
