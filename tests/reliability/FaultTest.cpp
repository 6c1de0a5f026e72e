// A courier that breaks or stalls, a database that is not there, a run killed
// half-way, an archive folder that disappears: each ends with a clear outcome
// and loses nothing that was committed.
#include "CallFixture.h"
#include "LoopbackPort.h"
#include "SandboxCourier.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

namespace qorita::test {
namespace {

class FaultTest : public CourierCallFixture {
protected:
    FaultTest() : CourierCallFixture(true) {}

    // Compares the header row with the snapshot taken before the run and requires every parcel's
    // INVIO_DATAORA to still be null, so a failed exchange is shown to have marked nothing as
    // sent.
    void ExpectNothingChanged(std::int32_t ATestata, const TRow& ABefore)
    {
        EXPECT_EQ(Header(ATestata), ABefore);
        for (const TRow& parcel : Parcels(ATestata)) EXPECT_EQ(parcel.at("INVIO_DATAORA"), std::nullopt);
    }
};

TEST_F(FaultTest, ACourierDroppingTheConnectionIsAConnectionError)
{
    const std::int32_t testata = AddShipment();
    const TRow before = Header(testata);
    const std::int32_t call = AddCall(testata);
    // The POST is answered by closing the connection with no body; the run still exits 0 because
    // the failure is recorded on the call row, not in the exit code.
    Courier.QueueAnswer({.Body = "", .DropConnection = true, .Method = "POST"});
    const TRunResult result = Run("Crea", call);
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    const std::string message = CallRow(call).at("ESITO_MESSAGGIO").value_or("");
    // rfind at position 0 is a starts-with test: the message opens with the connection-error line
    // and CRLF, and the detail after it is not fixed.
    EXPECT_EQ(message.rfind("Errore durante la connessione al server QOR\r\n", 0), 0u) << message;
    EXPECT_EQ(LogRows().at(0).at("ESITO_CODICE"), "-1");
    ExpectNothingChanged(testata, before);
}

TEST_F(FaultTest, ACourierCuttingItsAnswerShortIsAConnectionError)
{
    const std::int32_t testata = AddShipment();
    const TRow before = Header(testata);
    const std::int32_t call = AddCall(testata);
    // The body stops inside an element name, so the answer is incomplete XML; it must end as a
    // connection error like a dropped connection.
    Courier.QueueAnswer({.Body = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/"
                                 "soap/envelope/\"><soap:Body><AddParcelResponse",
                         .Method = "POST"});
    EXPECT_EQ(Run("Crea", call).ExitCode, 0);
    const std::string message = CallRow(call).at("ESITO_MESSAGGIO").value_or("");
    EXPECT_EQ(message.rfind("Errore durante la connessione al server QOR\r\n", 0), 0u) << message;
    ExpectNothingChanged(testata, before);
}

// The program waits a minute for a courier that stands still (the client's
// bound, TSoapTest.ARunsStallBoundIsSixtySecondsAndReachesTheTransfer); the
// test build shortens that minute, and the run ends as it would after it.
TEST_F(FaultTest, AStalledCourierIsGivenUpAtTheStallBound)
{
    const std::int32_t testata = AddShipment();
    const TRow before = Header(testata);
    const std::int32_t call = AddCall(testata);
    Courier.QueueAnswer({.Body = "never sent", .Delay = std::chrono::seconds(120), .Method = "POST"});
    const auto started = std::chrono::steady_clock::now();
    // The environment shortens the stall bound to 3 seconds in the failpoints build, while the
    // courier holds its answer for 120 seconds. An elapsed time between 3 and 30 seconds shows
    // that the bound, not the courier, ended the wait.
    const TRunResult result =
        RunQorita(Arguments("Crea", call), {"QORITA_TEST_STALL_SECONDS=3"}, QORITA_FAILPOINTS_BINARY);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_GE(elapsed, std::chrono::seconds(3));
    EXPECT_LT(elapsed, std::chrono::seconds(30));
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    const std::string message = CallRow(call).at("ESITO_MESSAGGIO").value_or("");
    EXPECT_EQ(message.rfind("Errore durante la connessione al server QOR\r\n", 0), 0u) << message;
    EXPECT_NE(message.find("Less than 1 bytes/sec transferred the last 3 seconds"), std::string::npos) << message;
    ExpectNothingChanged(testata, before);
    Courier.Stop();
}

TEST_F(FaultTest, AServerThatIsDownEndsWithTheConnectionMessage)
{
    const std::int32_t call = AddCall(AddShipment());
    // Nothing listens on this port: the database server is down.
    const std::string location =
        "127.0.0.1/" + std::to_string(UnusedLoopbackPort()) + ":" + (Db.Folder() / "test.fdb").string();
    // The location takes the form host, slash, port, colon, file path; a port nothing listens on
    // makes the connection fail before any call row can be touched.
    const TRunResult result = RunQorita({"-Crea", "DatabaseName=" + location, "ChiamataId=" + std::to_string(call)});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out.rfind("Impossibile stabilire la connessione al DB " + location + "\r\n", 0), 0u) << result.Out;
    EXPECT_EQ(CallRow(call).at("ESITO_CODICE"), std::nullopt);
}

TEST_F(FaultTest, ARunKilledHalfWayCommitsNothing)
{
    const std::int32_t testata = AddShipment();
    const TRow before = Header(testata);
    const std::int32_t call = AddCall(testata);
    Courier.QueueAnswer({.Body = "late", .Delay = std::chrono::seconds(30), .Method = "POST"});
    TRunningQorita run(Arguments("Crea", call), {});
    // Two requests have reached the courier, so the run is blocked on the delayed POST answer when
    // it is killed.
    ASSERT_TRUE(Courier.WaitForRequests(2, std::chrono::seconds(20)));
    run.Kill();
    // A process killed by a signal is reported as 128 plus the signal number.
    EXPECT_EQ(run.Wait().ExitCode, 128 + SIGKILL);
    Courier.Stop();
    // The counter drawn for the request is gone (generators are not
    // transactional); nothing else was written.
    EXPECT_EQ(CallRow(call).at("ESITO_CODICE"), std::nullopt);
    EXPECT_TRUE(LogRows().empty());
    ExpectNothingChanged(testata, before);
    // The next run finds the rows free again.
    Courier.Start();
    // The restarted courier's WSDL URL and CA file are written back into the TABX settings rows
    // before the retry.
    Db.Exec("UPDATE TABX SET TESTO='" + Courier.WsdlUrl() + "' WHERE NOME='QORITA_ServiceUrl'");
    Db.Exec("UPDATE TABX SET TESTO='" + Courier.CaFile().string() + "' WHERE NOME='QORITA_ServiceCaFile'");
    // The retry succeeding shows that the killed run left no lock behind on the call or shipment
    // rows.
    EXPECT_EQ(Run("Crea", call).ExitCode, 0);
    EXPECT_EQ(CallRow(call).at("ESITO_MESSAGGIO"), "OK");
}

TEST_F(FaultTest, AnArchiveFolderRemovedDuringTheRunLosesOnlyTheFile)
{
    const std::int32_t testata = AddShipment();
    const std::int32_t call = AddCall(testata);
    Courier.QueueAnswer({.Body = AcceptedAddParcel({31}), .Delay = std::chrono::milliseconds(1500), .Method = "POST"});
    auto running = std::async(std::launch::async, [&] { return Run("Crea", call); });
    ASSERT_TRUE(Courier.WaitForRequests(2, std::chrono::seconds(20)));
    // The folder goes away after the request reached the courier and before the delayed answer
    // arrives, so only the response file can no longer be written; the call and the header are
    // still updated.
    std::filesystem::remove_all(ExchangeDir);
    EXPECT_EQ(running.get().ExitCode, 0);
    EXPECT_EQ(CallRow(call).at("ESITO_MESSAGGIO"), "OK");
    EXPECT_EQ(Header(testata).at("NUMEROSPEDIZIONE"), "31");
    const TRow log = LogRows().at(0);
    EXPECT_NE(log.at("FILEXML_REQUEST"), std::nullopt);  // written before the folder went
    EXPECT_EQ(log.at("FILEXML_RESPONSE"), std::nullopt);
}

}  // namespace
}  // namespace qorita::test
