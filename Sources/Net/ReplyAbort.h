#pragma once

class QNetworkReply;

// Stops a reply that is still running. A reply whose error is already set is
// ending by itself (Qt follows the error with its finished signal): aborting
// it then would set a second error, which Qt refuses with a warning.
void abortReply(QNetworkReply& reply);
