// Cost of framing and serving Modbus requests in the server thread, without
// sockets: one segment of pipelined requests as a busy client would send it.
#include "machine/modbusprotocol.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QVector>

namespace {

QByteArray request(quint16 transaction, quint8 function, quint16 start, quint16 quantity)
{
    QByteArray pdu;
    pdu.append(char(function)).append(char(start >> 8)).append(char(start & 0xff));
    pdu.append(char(quantity >> 8)).append(char(quantity & 0xff));
    if (function == 0x10) {
        pdu.append(char(2 * quantity));
        pdu.append(QByteArray(2 * quantity, '\x11'));
    }
    QByteArray out;
    out.append(char(transaction >> 8)).append(char(transaction & 0xff)).append('\0').append('\0');
    out.append(char((pdu.size() + 1) >> 8)).append(char((pdu.size() + 1) & 0xff)).append('\1');
    return out + pdu;
}

void serveSegment(benchmark::State &state, quint8 function)
{
    const int quantity = int(state.range(0));
    QByteArray segment;
    for (int t = 0; t < 100; ++t)
        segment += request(quint16(t), function, quint16(t % 300), quint16(quantity));
    QVector<quint16> readBank(modbus::kRegisterCount, 7);
    QVector<quint16> writeBank(modbus::kRegisterCount, 0);
    for (auto _ : state) {
        modbus::ModbusFramer framer;
        framer.append(segment);
        QByteArray adu;
        qint64 replyBytes = 0;
        while (framer.next(&adu) == modbus::ModbusFramer::Frame) {
            QList<int> written;
            replyBytes += modbus::serveRequest(modbus::parseRequest(adu), readBank.constData(),
                                               writeBank.data(), &written)
                              .size();
        }
        benchmark::DoNotOptimize(replyBytes);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_ModbusReadRequests(benchmark::State &state)
{
    serveSegment(state, 0x03);
}

void BM_ModbusWriteRequests(benchmark::State &state)
{
    serveSegment(state, 0x10);
}

}  // namespace

BENCHMARK(BM_ModbusReadRequests)->Arg(2)->Arg(125);
BENCHMARK(BM_ModbusWriteRequests)->Arg(2)->Arg(123);
BENCHMARK_MAIN();
