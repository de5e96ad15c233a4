#pragma once
// Modbus TCP framing and request handling without sockets or an event loop, so
// that the server, the tests and the fuzzer run exactly the same code.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace modbus {

constexpr int kRegisterCount = 500;
constexpr quint8 kServedUnit = 1;
constexpr int kHeaderSize = 7;           // transaction, protocol, length, unit
constexpr int kMinLength = 2;            // unit + function code
constexpr int kMaxLength = 254;          // unit + the largest PDU (253 bytes)
constexpr int kMaxReadQuantity = 125;
constexpr int kMaxWriteQuantity = 123;

constexpr quint8 kReadHoldingRegisters = 0x03;
constexpr quint8 kWriteMultipleRegisters = 0x10;

enum ExceptionCode : quint8 {
    NoException = 0,
    IllegalFunction = 0x01,
    IllegalDataAddress = 0x02,
    IllegalDataValue = 0x03,
};

struct MbapHeader
{
    quint16 transactionId = 0;
    quint16 protocolId = 0;
    quint16 length = 0;  // bytes after the length field: unit + PDU
    quint8 unitId = 0;
};

// Splits one connection's byte stream into application data units by the length
// in their header. Bytes are kept until a whole unit has arrived; a header that
// cannot start a valid unit poisons the stream, since nothing after it can be
// trusted to sit on a frame boundary.
class ModbusFramer
{
public:
    enum Status { NeedMore, Frame, Malformed };

    void append(const char *data, int size);
    void append(const QByteArray &data) { append(data.constData(), data.size()); }

    // Frame: *adu holds the next whole unit (header included), removed from the
    // buffer. NeedMore: wait for more bytes. Malformed: the stream is unusable.
    Status next(QByteArray *adu);

    int buffered() const { return m_buffer.size() - m_consumed; }

private:
    QByteArray m_buffer;
    int m_consumed = 0;
    bool m_malformed = false;
};

// Reads the 7-byte header at data; false when fewer bytes are given.
bool readHeader(const char *data, int size, MbapHeader *header);
// A header that may start a unit: protocol 0, length 2 to 254.
bool headerValid(const MbapHeader &header);

struct ModbusRequest
{
    MbapHeader header;
    quint8 function = 0;
    quint16 start = 0;
    quint16 quantity = 0;
    quint8 exception = NoException;  // non-zero: answer with this exception
    QByteArray values;               // function 16: 2 * quantity bytes, big-endian
};

// Decodes and checks the PDU of one whole unit from ModbusFramer::next for a
// bank of kRegisterCount registers, in the order the Modbus application
// protocol checks: function (01), then quantity and structure (03), then
// address range (02).
ModbusRequest parseRequest(const QByteArray &adu);

// Executes one checked request against the banks (kRegisterCount entries each)
// and returns the reply. Register indices written are appended to *written in
// increasing order. Returns an empty array when the unit is not served.
// The caller holds the lock that guards the banks.
QByteArray serveRequest(const ModbusRequest &request, const quint16 *readBank, quint16 *writeBank,
                        QList<int> *written);

QByteArray exceptionReply(const MbapHeader &header, quint8 function, quint8 code);

}  // namespace modbus
