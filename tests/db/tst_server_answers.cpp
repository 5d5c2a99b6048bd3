/*
 * Checks two byte parsers, SqlBrowser::portInResponse() and PreloginProbe::encryptionOption(),
 * against answers built by hand, without opening a socket. The rows cover well-formed answers as
 * well as short, cut or inconsistent ones, for which each parser must return a plain number rather
 * than read past the data.
 */
#include "PreloginProbe.h"
#include "SqlBrowser.h"

#include <QtTest>

// The two answers read without a driver: the SQL Server Browser's SVR_RESP and the ENCRYPTION
// option of a pre-login answer.
class ServerAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void browserAnswer_data();
    void browserAnswer();
    void preloginEncryption_data();
    void preloginEncryption();
};

namespace {

// Puts the 3-byte header before the data: the type 0x05, then the length with its low byte first.
// 300 bytes of data give 05 2C 01.
QByteArray svrResp(const QByteArray& data)
{
    return QByteArray("\x05", 1) + char(data.size() & 0xFF) + char(data.size() >> 8) + data;
}

}  // namespace

void ServerAnswersTest::browserAnswer_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("port");  // 0: not listed, -1: listed without TCP

    const QByteArray academico = "ServerName;SRV;InstanceName;ACADEMICO;IsClustered;No;Version;15.0.2000.5;tcp;1500;;";
    QTest::newRow("the instance") << svrResp(academico) << 1500;
    QTest::newRow("its name in another case") << svrResp(QByteArray(academico).replace("ACADEMICO", "Academico")) << 1500;
    QTest::newRow("among others") << svrResp("ServerName;SRV;InstanceName;OUTRA;IsClustered;No;Version;15.0;tcp;1600;;"
                                             + academico)
                                  << 1500;
    QTest::newRow("only another instance")
        << svrResp("ServerName;SRV;InstanceName;OUTRA;IsClustered;No;Version;15.0;tcp;1600;;") << 0;
    // The instance is found but offers no tcp entry, hence -1 and not the 0 of an unlisted one.
    QTest::newRow("named pipes only") << svrResp(
        "ServerName;SRV;InstanceName;ACADEMICO;IsClustered;No;Version;15.0;np;\\\\SRV\\pipe\\sql;;")
                                      << -1;
    QTest::newRow("a port that is no port")
        << svrResp("ServerName;SRV;InstanceName;ACADEMICO;IsClustered;No;Version;15.0;tcp;99999;;") << -1;
    // The header claims 0x00FF, 255 bytes, though only 83 follow. The explicit size 3 keeps the
    // NUL byte in the array.
    QTest::newRow("length past the datagram keeps what came") << QByteArray("\x05\xff\x00", 3) + academico << 1500;
    QTest::newRow("cut before the port") << svrResp(academico.left(academico.indexOf("1500"))) << -1;
    // The literal is split because a hex escape would otherwise swallow the A and C after it. The
    // size 10 is the type byte plus nine letters.
    QTest::newRow("not an SVR_RESP") << QByteArray(
        "\x04"
        "ACADEMICO",
        10) << 0;
    QTest::newRow("too short") << QByteArray("\x05\x01", 2) << 0;
}

void ServerAnswersTest::browserAnswer()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, port);
    QCOMPARE(SqlBrowser::portInResponse(datagram, QStringLiteral("ACADEMICO")), port);
}

void ServerAnswersTest::preloginEncryption_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("encryption");

    // Each option takes five bytes: type, offset and length, high byte first; ff ends the list.
    // The list is 5 + 5 + 1 = 11 bytes, so the version lies at 0x0b and ENCRYPTION at 11 + 6 =
    // 0x11, where the 02 is.
    QTest::newRow("not supported") << QByteArray::fromHex(
        "00000b0006"
        "0100110001"
        "ff"
        "0f0007d00000"
        "02") << 2;
    QTest::newRow("on, options in another order") << QByteArray::fromHex(
        "0100110001"
        "00000b0006"
        "ff"
        "0f0007d00000"
        "01") << 1;
    QTest::newRow("no ENCRYPTION option") << QByteArray::fromHex(
        "0000060006"
        "ff"
        "0f0007d00000") << -1;
    // The offset 0x40 is 64, but the body has 6 bytes.
    QTest::newRow("offset past the body") << QByteArray::fromHex(
        "0100400001"
        "ff") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void ServerAnswersTest::preloginEncryption()
{
    QFETCH(QByteArray, body);
    QFETCH(int, encryption);
    QCOMPARE(PreloginProbe::encryptionOption(body), encryption);
}

QTEST_MAIN(ServerAnswersTest)
#include "tst_server_answers.moc"
