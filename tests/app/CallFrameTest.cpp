// The call frame: call row, parameters, outcome and the single commit, seen
// from the calling application (database rows, console, exit code).
#include "CallFixture.h"
#include "LoopbackPort.h"
#include "data/fb/FbConnection.h"
#include "data/fb/FbStatement.h"
#include "data/fb/FbTransaction.h"

namespace qorita::test {
namespace {

using CallFrameTest = CallFixture;

TEST_F(CallFrameTest, AMissingCallRowIsReportedAndNothingIsWritten)
{
    SetParameters();
    // ChiamataId=abc is not a number, and the expected message names ID 0, so the unparsed value
    // is read as 0, an ID that matches no call row.
    const TRunResult result = RunQorita({"-Crea", "DatabaseName=" + Db.Location(), "ChiamataId=abc"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "Record ID 0 non trovato in QORITA_CHIAMATE\r\n");
    // A call row that does not exist is not created either: the table stays empty after the failed
    // run.
    EXPECT_TRUE(Db.Query("SELECT * FROM QORITA_CHIAMATE").empty());
}

TEST_F(CallFrameTest, ACallRowWithoutHeaderIsLeftAsItWas)
{
    const std::int32_t id = AddCall(0, 0);
    // The message is set beforehand so the assertions below can tell an untouched row from one the
    // run overwrote.
    Db.Exec("UPDATE QORITA_CHIAMATE SET ESITO_MESSAGGIO='in attesa' WHERE ID=" + std::to_string(id));
    const TRunResult result = Run("Crea", id);
    // This failure goes to the console with exit code 1, unlike the failures in the later tests,
    // which become the row's outcome with exit code 0.
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Out, "Record ID " + std::to_string(id) + " in QORITA_CHIAMATE senza valore nel campo TESTATA\r\n");
    const TRow row = CallRow(id);
    // Not written back: a NULL code would come back as 0, a success.
    EXPECT_EQ(row.at("ESITO_CODICE"), std::nullopt);
    EXPECT_EQ(row.at("ESITO_MESSAGGIO"), "in attesa");
    EXPECT_EQ(row.at("OPERATORE"), "0");  // as written, where a write-back would make it NULL
}

TEST_F(CallFrameTest, AMissingParameterBecomesTheOutcome)
{
    // SetParameters is not called, so this row for user 5 is the only QORITA_SedeQor value and the
    // general one is missing.
    Db.SetParameter("QORITA_SedeQor", "MI", 5);  // a user's value is not the general one
    const std::int32_t id = AddCall(AddShipment());
    const TRunResult result = Run("Crea", id);
    // The missing parameter is recorded as outcome -1 in the call row, not printed, and no log row
    // appears because no exchange took place.
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(CallRow(id).at("ESITO_CODICE"), "-1");
    EXPECT_EQ(CallRow(id).at("ESITO_MESSAGGIO"), "Sede QOR non specificata");
    EXPECT_TRUE(LogRows().empty());
}

TEST_F(CallFrameTest, AMissingParameterTableIsTheDatabasesMessage)
{
    // Reading any parameter now fails in the database. The check looks only for the table name
    // because the wording is the database's own.
    Db.Exec("DROP TABLE TABX");
    const std::int32_t id = AddCall(AddShipment());
    const TRunResult result = Run("Conferma", id);
    EXPECT_EQ(result.ExitCode, 0);
    const auto message = CallRow(id).at("ESITO_MESSAGGIO").value_or("");
    EXPECT_NE(message.find("TABX"), std::string::npos) << message;
    EXPECT_EQ(CallRow(id).at("ESITO_CODICE"), "-1");
}

// Code and Message are compared as text, the way CallRow returns ESITO_CODICE and ESITO_MESSAGGIO.
struct RefusalCase {
    const char* Command;
    TShipmentRow Shipment;
    const char* Code;
    const char* Message;
};

// Lets gtest label each parameter case by its command and message instead of dumping the struct's
// bytes.
void PrintTo(const RefusalCase& ACase, std::ostream* AOut) { *AOut << ACase.Command << ": " << ACase.Message; }

class StateRefusalTest : public CallFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Refused by the shipment's state: no service call (none is configured to
// answer), no log row, code 1.
TEST_P(StateRefusalTest, RecordsTheRefusalWithoutAnyExchange)
{
    // Nothing listens there: a run that called the courier would fail.
    SetParameters("https://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/zanwebservice.asmx?WSDL");
    const std::int32_t testata = AddShipment(GetParam().Shipment);
    // Snapshot of the header, so the test can prove the refused run left it untouched.
    const TRow before = Header(testata);
    const std::int32_t id = AddCall(testata);
    const TRunResult result = Run(GetParam().Command, id);
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(CallRow(id).at("ESITO_CODICE"), GetParam().Code);
    EXPECT_EQ(CallRow(id).at("ESITO_MESSAGGIO"), GetParam().Message);
    EXPECT_TRUE(LogRows().empty());
    EXPECT_EQ(Header(testata), before);
    // An empty exchange folder means no request or response file was written for the refused call.
    EXPECT_TRUE(std::filesystem::is_empty(ExchangeDir));
}

// Numbered, with its only parcel carrying a send time.
const TShipmentRow Sent{.NumeroSpedizione = 5001, .Parcels = {{.InvioDataOra = "2026-12-01 10:00:00"}}};
const TShipmentRow SentConfirmed{.NumeroSpedizione = 5001,
                                 .ConfermaDataOra = "2026-12-01 11:00:00",
                                 .Parcels = {{.InvioDataOra = "2026-12-01 10:00:00"}}};
// A confirmation time with no shipment number: Conferma is still refused as already confirmed.
const TShipmentRow UnsentConfirmed{.ConfermaDataOra = "2026-12-01 11:00:00"};
// One sent parcel and one without a send time, so Elimina counts the shipment as not yet sent.
const TShipmentRow NumberedButOneUnsent{.NumeroSpedizione = 5001,
                                        .Parcels = {{.InvioDataOra = "2026-12-01 10:00:00"}, {}}};

// Crea is refused on Sent and on SentConfirmed alike. Conferma and CreaConferma are refused
// whenever the header has a confirmation time.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateRefusalTest,
    ::testing::Values(RefusalCase{"Crea", Sent, "1", "Spedizione già creata"},
                      RefusalCase{"Crea", SentConfirmed, "1", "Spedizione già creata"},
                      RefusalCase{"Conferma", SentConfirmed, "1", "Spedizione già confermata"},
                      RefusalCase{"Conferma", UnsentConfirmed, "1", "Spedizione già confermata"},
                      RefusalCase{"CreaConferma", SentConfirmed, "1", "Spedizione già confermata"},
                      RefusalCase{"Elimina", TShipmentRow{}, "1", "Spedizione non ancora inviata"},
                      RefusalCase{"Elimina", NumberedButOneUnsent, "1", "Spedizione non ancora inviata"},
                      // Every parcel has a send time but the header no number:
                      // nothing to send, the outcome stays OK.
                      RefusalCase{"Crea", TShipmentRow{.Parcels = {{.InvioDataOra = "2026-12-01 10:00:00"}}}, "0",
                                  "OK"}));

TEST_F(CallFrameTest, AMissingHeaderOrParcelSetFailsTheOperation)
{
    SetParameters();
    // 999 is an ID with no header row. The run still exits 0 because the failure becomes the
    // call's outcome.
    const std::int32_t noHeader = AddCall(999);
    EXPECT_EQ(Run("Crea", noHeader).ExitCode, 0);
    EXPECT_EQ(CallRow(noHeader).at("ESITO_MESSAGGIO"), "Record ID 999 non trovato in QORITA_TESTATE");
    EXPECT_EQ(CallRow(noHeader).at("ESITO_CODICE"), "-1");

    // A header with an empty parcel list.
    const std::int32_t testata = AddShipment(TShipmentRow{.Parcels = {}});
    const std::int32_t noParcels = AddCall(testata);
    EXPECT_EQ(Run("Elimina", noParcels).ExitCode, 0);
    EXPECT_EQ(CallRow(noParcels).at("ESITO_MESSAGGIO"),
              "Nessun record trovato in QORITA_RIGHE con TESTATA=" + std::to_string(testata));
}

TEST_F(CallFrameTest, ACallRowThatCannotBeWrittenGivesTwoNonBlockingLines)
{
    // Widens the column first, so the message fails on the check constraint added below rather
    // than on the column's length.
    Db.Exec("ALTER TABLE QORITA_CHIAMATE ALTER ESITO_MESSAGGIO TYPE VARCHAR(5000)");
    const std::int32_t id = AddCall(AddShipment());
    // The outcome message will not fit once the column is narrowed by a check.
    Db.Exec("ALTER TABLE QORITA_CHIAMATE ADD CONSTRAINT SHORT_MESSAGE CHECK (CHAR_LENGTH(ESITO_MESSAGGIO) < 5)");
    const TRunResult result = Run("Crea", id);
    EXPECT_EQ(result.ExitCode, 0);
    const std::string first = "(Errore non bloccante) Fallito aggiornamento QORITA_CHIAMATE:\r\n";
    // Guards the substr below against output shorter than the expected first line.
    ASSERT_GE(result.Out.size(), first.size()) << result.Out;
    EXPECT_EQ(result.Out.substr(0, first.size()), first);
    EXPECT_NE(result.Out.find("SHORT_MESSAGE"), std::string::npos) << result.Out;
    // The failed update leaves ESITO_MESSAGGIO as AddCall left it, NULL.
    EXPECT_EQ(CallRow(id).at("ESITO_MESSAGGIO"), std::nullopt);
}

// Two processes on one database at once: through the server.
class ServerCallFrameTest : public CallFixture {
protected:
    ServerCallFrameTest() : CallFixture(true) {}
};

TEST_F(ServerCallFrameTest, ACallRowLockedByAnotherTransactionDoesNotHang)
{
    const std::int32_t id = AddCall(AddShipment());
    // A second connection whose open transaction updates the call row and holds that row until the
    // test ends.
    const auto other = Db.Connect();
    fb::TFbTransaction transaction(*other);
    transaction.Start();
    fb::TFbStatement lock(*other, transaction, "UPDATE QORITA_CHIAMATE SET OPERATORE=OPERATORE WHERE ID=:ID");
    lock.Param("ID").SetInt32(id);
    lock.Execute();
    const auto started = std::chrono::steady_clock::now();
    const TRunResult result = Run("Crea", id);
    // The run must give up on the locked row within 10 seconds instead of waiting for the other
    // transaction to end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    // The database's own conflict text reaches the console, as in the non-blocking write failure
    // above.
    EXPECT_NE(result.Out.find("update conflicts with concurrent update"), std::string::npos) << result.Out;
}

}  // namespace
}  // namespace qorita::test
