#include "machine/modbusprotocol.h"

namespace modbus {

namespace {

quint16 be16(const char *p)
{
    return quint16((quint8(p[0]) << 8) | quint8(p[1]));
}

void putBe16(QByteArray *out, quint16 v)
{
    out->append(char(v >> 8));
    out->append(char(v & 0xff));
}

// Header of a reply whose unit byte and PDU take pduLength + 1 bytes.
QByteArray replyHeader(const MbapHeader &header, int pduLength)
{
    QByteArray out;
    out.reserve(kHeaderSize + pduLength);
    putBe16(&out, header.transactionId);
    putBe16(&out, header.protocolId);
    putBe16(&out, quint16(pduLength + 1));
    out.append(char(header.unitId));
    return out;
}

}  // namespace

bool readHeader(const char *data, int size, MbapHeader *header)
{
    if (size < kHeaderSize)
        return false;
    header->transactionId = be16(data);
    header->protocolId = be16(data + 2);
    header->length = be16(data + 4);
    header->unitId = quint8(data[6]);
    return true;
}

bool headerValid(const MbapHeader &header)
{
    return header.protocolId == 0 && header.length >= kMinLength && header.length <= kMaxLength;
}

void ModbusFramer::append(const char *data, int size)
{
    if (m_malformed || size <= 0)
        return;
    // Drop what earlier frames consumed before growing, so the buffer never
    // holds more than one partial unit plus the new bytes.
    if (m_consumed > 0) {
        m_buffer.remove(0, m_consumed);
        m_consumed = 0;
    }
    m_buffer.append(data, size);
}

ModbusFramer::Status ModbusFramer::next(QByteArray *adu)
{
    if (m_malformed)
        return Malformed;
    const int available = m_buffer.size() - m_consumed;
    const char *front = m_buffer.constData() + m_consumed;
    MbapHeader header;
    if (!readHeader(front, available, &header))
        return NeedMore;
    if (!headerValid(header)) {
        m_malformed = true;
        m_buffer.clear();
        m_consumed = 0;
        return Malformed;
    }
    const int total = kHeaderSize - 1 + header.length;
    if (available < total)
        return NeedMore;
    *adu = QByteArray(front, total);
    m_consumed += total;
    if (m_consumed == m_buffer.size()) {
        m_buffer.clear();
        m_consumed = 0;
    }
    return Frame;
}

ModbusRequest parseRequest(const QByteArray &adu)
{
    ModbusRequest request;
    readHeader(adu.constData(), adu.size(), &request.header);
    const char *pdu = adu.constData() + kHeaderSize;
    const int pduSize = adu.size() - kHeaderSize;
    if (pduSize < 1) {
        request.exception = IllegalDataValue;
        return request;
    }
    request.function = quint8(pdu[0]);
    if (request.function != kReadHoldingRegisters && request.function != kWriteMultipleRegisters) {
        request.exception = IllegalFunction;
        return request;
    }
    if (pduSize < 5) {
        request.exception = IllegalDataValue;
        return request;
    }
    request.start = be16(pdu + 1);
    request.quantity = be16(pdu + 3);

    if (request.function == kReadHoldingRegisters) {
        if (pduSize != 5 || request.quantity < 1 || request.quantity > kMaxReadQuantity) {
            request.exception = IllegalDataValue;
            return request;
        }
    } else {
        const int byteCount = pduSize >= 6 ? quint8(pdu[5]) : -1;
        if (request.quantity < 1 || request.quantity > kMaxWriteQuantity
            || byteCount != 2 * request.quantity || pduSize != 6 + byteCount) {
            request.exception = IllegalDataValue;
            return request;
        }
        request.values = QByteArray(pdu + 6, byteCount);
    }
    if (int(request.start) + int(request.quantity) > kRegisterCount) {
        request.exception = IllegalDataAddress;
        request.values.clear();
    }
    return request;
}

QByteArray exceptionReply(const MbapHeader &header, quint8 function, quint8 code)
{
    QByteArray out = replyHeader(header, 2);
    out.append(char(function | 0x80));
    out.append(char(code));
    return out;
}

QByteArray serveRequest(const ModbusRequest &request, const quint16 *readBank, quint16 *writeBank,
                        QList<int> *written)
{
    if (request.header.unitId != kServedUnit)
        return QByteArray();
    if (request.exception != NoException)
        return exceptionReply(request.header, request.function, request.exception);

    if (request.function == kReadHoldingRegisters) {
        const int n = request.quantity;
        QByteArray out = replyHeader(request.header, 2 + 2 * n);
        out.append(char(kReadHoldingRegisters));
        out.append(char(2 * n));
        for (int k = 0; k < n; ++k)
            putBe16(&out, readBank[request.start + k]);
        return out;
    }

    const char *data = request.values.constData();
    for (int k = 0; k < request.quantity; ++k) {
        writeBank[request.start + k] = be16(data + 2 * k);
        written->append(request.start + k);
    }
    QByteArray out = replyHeader(request.header, 5);
    out.append(char(kWriteMultipleRegisters));
    putBe16(&out, request.start);
    putBe16(&out, request.quantity);
    return out;
}

}  // namespace modbus
