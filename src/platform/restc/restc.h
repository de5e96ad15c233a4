#pragma once
// REST client functions of the thermal camera (restc_), over libcurl.
//
// A connection names one camera (host and port); each request is a plain
// HTTP/1.1 exchange with a JSON body. Requests block the calling thread for
// at most the connection's time-out. Bodies and replies live in the caller's
// buffer: a reply never writes past the capacity given.
//
// Statuses: the HTTP status of the reply, or one of the negative codes below.
// Thread-safety: a connection is used by one thread at a time; the
// credentials and the default time-out are process-wide and guarded.
#include <cstdint>

struct restc_connection;

// No connection (null handle), or the host could not be reached, or no
// reply within the time-out.
constexpr int RESTC_TRANSPORT_ERROR = -1;
// The reply body did not fit into the buffer; nothing of it is reported.
constexpr int RESTC_REPLY_TOO_LARGE = -2;
// Arguments refused: null buffer or length, a body longer than the
// capacity, a path that does not start with '/' or holds blanks.
constexpr int RESTC_BAD_REQUEST = -3;

// Credentials of every later request of the process (basic authentication
// when the user is not empty).
void restc_set_authroization(const char *user, const char *password);

// A connection to host:port, or null for a host text that is not a plain
// host name or address. Nothing is sent yet.
restc_connection *restc_create_connection(const char *host, uint16_t port);
void restc_destroy_connection(restc_connection *connection);
// Time-out of the requests on this connection, in milliseconds (at least 1).
void restc_set_timeout(restc_connection *connection, int milliseconds);
// The time-out of connections that never set one (2000 ms unless changed).
void restc_set_default_timeout(int milliseconds);
int restc_default_timeout();

// *length: in, the body's byte count (GET: ignored); out, the reply's byte
// count (0 on failure). flags are reserved (0).
int restc_get(restc_connection *connection, const char *path, int flags, char *buffer, int capacity, int *length);
int restc_post(restc_connection *connection, const char *path, int flags, char *buffer, int capacity, int *length);
int restc_put(restc_connection *connection, const char *path, int flags, char *buffer, int capacity, int *length);
