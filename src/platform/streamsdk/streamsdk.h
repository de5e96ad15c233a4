#pragma once
// Raw video stream of the thermal camera (streamsdk_).
//
// Wire format (ours): the client connects to host:port and sends one line
// "STREAM <path>\n"; the camera answers with frames, each a 16-byte header
// ("RAW1", then width, height and payload bytes as 32-bit little-endian
// numbers) and width x height unsigned 16-bit little-endian values, rows top
// to bottom. The client reads in pieces of at most the packet size.
//
// A started stream runs on a thread of its own: it delivers every complete
// frame to the callback, and when the camera closes the stream, stops
// sending (also in the middle of a frame, with the socket open) or does not
// accept the connection within the time-out, it connects again after a
// short pause, until stopped. Stop (and destroy) return within a second:
// every wait of the thread is cut into short slices that look at the stop
// request; they wait for a callback in progress, and after they return the
// callback is never called again.
#include <cstdint>

struct streamsdk_stream;
using streamsdk_handle = streamsdk_stream *;

// What the callback's frame pointer points to for status STREAMSDK_FRAME;
// valid during the call only.
struct streamsdk_frame
{
    uint32_t width;
    uint32_t height;
    const uint16_t *pixels; // width x height values
};

constexpr int STREAMSDK_FRAME = 0;
// The connection ended or could not be made; frame is null.
constexpr int STREAMSDK_DISCONNECTED = 1;

// status, pointer to the frame pointer (a streamsdk_frame *), user pointer.
using streamsdk_callback = void (*)(int status, void **frame, void *user);

// 0 and *handle set on success; -1 for a host text that is not a plain
// address or a null handle pointer.
int streamsdk_create_stream(const char *host, uint16_t port, streamsdk_handle *handle);
// 0 when the receiving thread runs; -1 (nothing started) for a null handle,
// a stream already started, a path not starting with '/', no callback or a
// packet size below 1.
int streamsdk_start_stream(streamsdk_handle handle, const char *path, int32_t maxPacketSize,
                           streamsdk_callback callback, void *user);
int streamsdk_stop_stream(streamsdk_handle handle);
int streamsdk_destroy_stream(streamsdk_handle handle);

// Pause before a new connection after a loss (200 ms unless changed).
void streamsdk_set_retry_interval(int milliseconds);
// Longest wait for a connection to be accepted, and for the next bytes of
// a connected stream, before it is given up (at least 1 ms).
constexpr int STREAMSDK_DEFAULT_TIMEOUT_MS = 2000;
void streamsdk_set_timeout(int milliseconds);
// Largest frame side accepted (a header announcing a wider or taller frame
// ends the connection): above every thermal sensor made, far below what
// would make a frame buffer absurd. The camera's size reply has the same
// bound.
constexpr uint32_t STREAMSDK_MAX_SIDE = 2048u;
constexpr uint32_t STREAMSDK_MAX_PIXELS = STREAMSDK_MAX_SIDE * STREAMSDK_MAX_SIDE;
