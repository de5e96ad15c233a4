#pragma once
// A minimal blocking Modbus TCP client (unit 1, functions 3 and 16) for tests
// that talk to the monitor's server on loopback, in-process or as a separate
// program. Each call opens its own connection.
#include <QHostAddress>
#include <QTcpSocket>
#include <QVector>
#include <QtEndian>

#include <optional>

namespace testmodbus {

inline QByteArray request(quint16 transaction, const QByteArray &pdu)
{
    QByteArray frame(7, '\0');
    qToBigEndian<quint16>(transaction, frame.data());
    qToBigEndian<quint16>(0, frame.data() + 2);
    qToBigEndian<quint16>(quint16(pdu.size() + 1), frame.data() + 4);
    frame[6] = 1;
    return frame + pdu;
}

// The reply's PDU, or nothing when the exchange failed.
inline std::optional<QByteArray> exchange(quint16 port, const QByteArray &pdu, int timeoutMs = 5000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    socket.write(request(7, pdu));
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QByteArray reply;
    while (reply.size() < 7 || reply.size() < 6 + qFromBigEndian<quint16>(reply.constData() + 4)) {
        if (!socket.waitForReadyRead(timeoutMs))
            return std::nullopt;
        reply += socket.readAll();
    }
    return reply.mid(7);
}

// Function 3: count registers from start of the read bank.
inline std::optional<QVector<quint16>> readRegisters(quint16 port, int start, int count)
{
    QByteArray pdu(5, '\0');
    pdu[0] = 3;
    qToBigEndian<quint16>(quint16(start), pdu.data() + 1);
    qToBigEndian<quint16>(quint16(count), pdu.data() + 3);
    const auto reply = exchange(port, pdu);
    if (!reply || reply->size() != 2 + 2 * count || reply->at(0) != 3)
        return std::nullopt;
    QVector<quint16> values;
    for (int i = 0; i < count; ++i)
        values << qFromBigEndian<quint16>(reply->constData() + 2 + 2 * i);
    return values;
}

// Function 16: values into the write bank from start; true on the echo.
inline bool writeRegisters(quint16 port, int start, const QVector<quint16> &values)
{
    QByteArray pdu(6 + 2 * values.size(), '\0');
    pdu[0] = 16;
    qToBigEndian<quint16>(quint16(start), pdu.data() + 1);
    qToBigEndian<quint16>(quint16(values.size()), pdu.data() + 3);
    pdu[5] = char(2 * values.size());
    for (int i = 0; i < values.size(); ++i)
        qToBigEndian<quint16>(values[i], pdu.data() + 6 + 2 * i);
    const auto reply = exchange(port, pdu);
    return reply && reply->size() == 5 && reply->at(0) == 16;
}

} // namespace testmodbus
