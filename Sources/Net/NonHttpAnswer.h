#pragma once

#include <QCoroTask>
#include <QUrl>

#include <chrono>

// Qt reports a server that answers with bytes that are not HTTP as one that
// closed the connection (it drops such a connection and tries once more). To
// tell the two apart, `probe` asks the server at `url` once more over a plain
// connection of its own and looks at the first bytes of the answer: true when
// some came and they do not begin an HTTP status line. False for a server
// that closes without a byte, stays silent within `limit`, or cannot be
// reached, and for any scheme but plain http.
namespace NonHttpAnswer {

QCoro::Task<bool> probe(QUrl url, std::chrono::milliseconds limit = std::chrono::milliseconds(2000));

}
