// The deployment check, "-Verifica": the real binary on a real database, the
// sandbox courier over HTTPS on loopback, and a deployment broken one way per
// case. It prints one line per check, exits 0 only when all passed, changes
// nothing in the database and never posts to the courier.
#include "CallFixture.h"
#include "SandboxCourier.h"
#include "TestDatabaseUser.h"
#include "Wsdl.h"
#include "app/Journal.h"
#include "data/DataAccess.h"
#include "data/fb/FbConnection.h"
#include "data/fb/FbTransaction.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace qorita::test {
namespace {

// The check prints exactly this many lines, in this order, and ExpectLines fails on any other
// count.
constexpr std::size_t LineCount = 9;
// Each line begins with its label and gives its reason after the first ": ". The first label ends
// in a space because that line goes on with the database name and user before its colon, as
// AUserWithTheGrantsOfTheReadmePasses shows.
constexpr std::array<const char*, LineCount> Labels{"database ",           "tables, columns and generators",
                                                    "permissions",         "TABX parameters",
                                                    "archive folder",      "exchanges in flight",
                                                    "courier description", "courier endpoint",
                                                    "courier password"};
// The two lines that inform and never fail the check on their own.
constexpr std::size_t InFlightIndex = 5;
// Index 5 is "exchanges in flight" and index 8 is "courier password". ExpectLines treats them
// specially when it works out the expected exit code.
constexpr std::size_t PasswordIndex = 8;

// A loopback port nobody listens on.
int ClosedPort()
{
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed sin_port asks bind for any free port. getsockname then reads back which port the
    // kernel chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socketFd);
    // The socket is closed before returning, so nothing listens on the port. EndpointRefusing and
    // DescriptionOverPlainHttp use it as an address no server can answer from.
    return ntohs(address.sin_port);
}

// The sandbox's description without the binding's operation AOperation.
std::string WsdlWithout(const std::string& AEndpoint, const std::string& AOperation)
{
    // The description must contain the operation in exactly this form; the cases only remove
    // operations the sandbox writes.
    std::string wsdl = sandbox::BuildWsdl(AEndpoint);
    // The opening tag is matched together with the soap:operation that follows it, so the match
    // lands on the operation inside the binding.
    const std::string open = "<wsdl:operation name=\"" + AOperation + "\"><soap:operation";
    const std::size_t start = wsdl.find(open);
    // end is just past the first closing tag after start, so the erase removes that one operation
    // element and nothing after it.
    const std::size_t end = wsdl.find("</wsdl:operation>", start) + std::string("</wsdl:operation>").size();
    return wsdl.erase(start, end - start);
}

// Splits the output on CR LF. For example, "a\r\nb\r\n" gives {"a", "b"} and leaves start at 6,
// the size. "a\r\nb" gives only {"a"}, and the expectation below fails.
std::vector<std::string> Lines(const std::string& AOut)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = AOut.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(AOut.substr(start, end - start));
    }
    // Empty output gives no lines and passes, because start stays 0.
    EXPECT_EQ(start, AOut.size()) << "the last line ends with CR LF";
    return lines;
}

// Rows of the program's tables and the generators' values, to show that the
// check changed nothing (a case may have dropped some of them).
std::string DatabaseState(TTestDatabase& ADb)
{
    // Both snapshots of one test go through this same code. A dropped table or generator therefore
    // shows the same way before and after the check.
    std::ostringstream state;
    for (const char* table : {"QORITA_CHIAMATE", "QORITA_TESTATE", "QORITA_RIGHE", "QORITA_LOG", "TABX"}) {
        state << table << ":\n";
        // A missing table still writes its name line. This keeps the snapshot's shape whatever a
        // case dropped.
        if (!ADb.Scalar(std::string("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='") + table + "'")) continue;
        for (const TRow& row : ADb.Query(std::string("SELECT * FROM ") + table)) {
            // NULL columns print as NULL, so a column that goes from NULL to a value still changes
            // the snapshot.
            for (const auto& [column, value] : row) state << column << "=" << value.value_or("NULL") << ";";
            state << "\n";
        }
    }
    for (const char* generator :
         {"QORITA_CHIAMATE_ID", "QORITA_TESTATE_ID", "QORITA_LOG_ID", "QORITA_RIGHE_CONTATOREPROG"}) {
        state << generator << "=";
        // A generator that is missing leaves only "NAME=" and no value.
        if (!ADb.Scalar(std::string("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME='") + generator + "'")) {
            continue;
        }
        // GEN_ID with an increment of 0 reads the generator without advancing it, so taking the
        // snapshot does not change what it records.
        state << *ADb.Scalar(std::string("SELECT GEN_ID(") + generator + ",0) FROM RDB$DATABASE") << "\n";
    }
    return state.str();
}

// This is the base of all -Verifica tests. AThroughServer goes to CourierCallFixture, and
// VerificaPermissionsTest passes true.
class VerificaFixture : public CourierCallFixture {
public:
    explicit VerificaFixture(bool AThroughServer = false) : CourierCallFixture(AThroughServer)
    {
        // A shipment with a call row gives the tables rows, so any change the check made to them
        // would show in DatabaseState.
        AddCall(AddShipment());
    }

    TRunResult RunVerifica(const std::vector<std::string>& AEnvironment = {})
    {
        // Only DatabaseName is given, with no call id. A case may first point DatabaseName
        // elsewhere, as NoDatabase does.
        return RunQorita({"-Verifica", "DatabaseName=" + DatabaseName}, AEnvironment);
    }

    // AExpected per check: "ok", or a piece of the line's reason.
    void ExpectLines(const TRunResult& AResult, const std::array<std::string, LineCount>& AExpected)
    {
        const std::vector<std::string> lines = Lines(AResult.Out);
        // Each of the nine lines must be there before the single lines are compared.
        ASSERT_EQ(lines.size(), Labels.size()) << AResult.Out;
        bool allOk = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(Labels[i], 0), 0u) << lines[i];
            const std::size_t colon = lines[i].find(": ");
            ASSERT_NE(colon, std::string::npos) << lines[i];
            const std::string reason = lines[i].substr(colon + 2);
            // "ok" must be the whole reason. Any other expectation only needs to appear inside a
            // reason that is not "ok". So CaFileMissing's "" only asks that the description line
            // failed.
            if (AExpected[i] == "ok") {
                EXPECT_EQ(reason, "ok") << lines[i];
            } else {
                EXPECT_NE(reason, "ok") << lines[i];
                EXPECT_NE(reason.find(AExpected[i]), std::string::npos) << lines[i] << "\nexpected: " << AExpected[i];
            }
            // The password line never counts against the check. The in-flight line counts only
            // when it was skipped or holds an entry left for an operator. For example, None at
            // index 5 keeps allOk true, while "skipped (TABX could not be read)" makes it false.
            const bool informs = i == PasswordIndex || (i == InFlightIndex && AExpected[i].find("skipped") != 0 &&
                                                        AExpected[i].find("left for an operator") == std::string::npos);
            allOk = allOk && (AExpected[i] == "ok" || informs);
        }
        // The exit code is 0 exactly when every line that can fail was expected to be ok, and 1
        // otherwise.
        EXPECT_EQ(AResult.ExitCode, allOk ? 0 : 1);
        EXPECT_EQ(AResult.Err, "");
    }

    void ExpectNoPost()
    {
        // Fetching the description is a GET. Any POST would mean the check called a courier
        // operation.
        for (const sandbox::TReceivedRequest& request : Courier.Requests()) EXPECT_EQ(request.Method, "GET");
    }

    // The cases break the deployment through these.
    using CallFixture::Db;
    using CallFixture::ExchangeDir;
    using CourierCallFixture::Courier;
    // Trusted by nobody here: its certificates are signed by another authority.
    sandbox::TSandboxCourier Stranger;
    // This is initialized after the base classes, so Db already exists. Cases may overwrite it
    // before the run.
    std::string DatabaseName = Db.Location();
};

// Break runs on the fixture before the check, and Expected holds one entry per line in Labels
// order.
struct VerificaCase {
    std::string Name;
    std::function<void(VerificaFixture&)> Break;
    std::array<std::string, LineCount> Expected;
};

// googletest prints a parameter through this, so a failing case shows its name rather than a dump
// of the struct.
void PrintTo(const VerificaCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

class VerificaTest : public VerificaFixture, public ::testing::WithParamInterface<VerificaCase> {};

TEST_P(VerificaTest, PrintsOneLinePerCheckAndChangesNothing)
{
    GetParam().Break(*this);
    // DatabaseName differs from Db's location only when a case pointed it at a file that does not
    // exist. There is then nothing to snapshot.
    const bool databaseThere = DatabaseName == Db.Location();
    // The snapshot is taken after Break, so only changes the check itself made are compared.
    const std::string before = databaseThere ? DatabaseState(Db) : "";

    const TRunResult result = RunVerifica();

    ExpectLines(result, GetParam().Expected);
    ExpectNoPost();
    if (databaseThere) {
        EXPECT_EQ(DatabaseState(Db), before);
    }
    // The check must create nothing in the archive folder, not even the journal's subfolder. A
    // case that removed the folder is not checked here.
    if (std::filesystem::is_directory(ExchangeDir)) {
        EXPECT_TRUE(std::filesystem::is_empty(ExchangeDir));
    }
}

// Ok is the whole reason of a passing line. None is what the in-flight line says when the journal
// holds nothing.
const std::string Ok = "ok";
const std::string None = "none";
// The password line always gives this reason, because the check posts nothing that could test the
// credentials.
const std::string NoPassword =
    "not checked: only a real request shows whether the courier accepts QORITA_CodiceClienteQor and "
    "QORITA_PasswordClienteQor, and -Verifica sends none";

// The last argument names each instantiated test after its case's Name.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerificaTest,
    ::testing::Values(
        VerificaCase{"AllOk", [](VerificaFixture&) {}, {Ok, Ok, Ok, Ok, Ok, None, Ok, Ok, NoPassword}},
        // As mainstream SOAP toolkits write it: SOAP 1.2 binding and port first,
        // other prefixes, wrapper namespaces only in the schema.
        VerificaCase{"AllOkWithAToolkitStyleDescription",
                     [](VerificaFixture& AFixture) {
                         // The check's GET for the description is answered with this description
                         // instead of the sandbox's usual one.
                         AFixture.Courier.QueueAnswer(
                             {.Body = sandbox::BuildWsdl(AFixture.Courier.EndpointUrl(), sandbox::TWsdlStyle::SchemaElement),
                              .Method = "GET"});
                     },
                     {Ok, Ok, Ok, Ok, Ok, None, Ok, Ok, NoPassword}},
        VerificaCase{"NoDatabase",
                     [](VerificaFixture& AFixture) { AFixture.DatabaseName = (AFixture.Db.Folder() / "none.fdb").string(); },
                     {"No such file or directory", "skipped (the database did not open)",
                      "skipped (the database did not open)", "skipped (the database did not open)",
                      "skipped (the database did not open)", "skipped (the database did not open)",
                      "skipped (the database did not open)", "skipped (the database did not open)", NoPassword}},
        VerificaCase{"MissingTable",
                     [](VerificaFixture& AFixture) { AFixture.Db.Exec("DROP TABLE QORITA_LOG"); },
                     {Ok, "missing table QORITA_LOG", "skipped (tables, columns or generators are missing)", Ok, Ok,
                      None, Ok, Ok, NoPassword}},
        VerificaCase{"MissingColumnAndGenerator",
                     [](VerificaFixture& AFixture) {
                         // Both losses must appear in one reason on the tables line. The
                         // permissions line is then skipped.
                         AFixture.Db.Exec("ALTER TABLE QORITA_RIGHE DROP ETICHETTA");
                         AFixture.Db.Exec("DROP GENERATOR QORITA_LOG_ID");
                     },
                     {Ok, "missing column QORITA_RIGHE.ETICHETTA, generator QORITA_LOG_ID",
                      "skipped (tables, columns or generators are missing)", Ok, Ok, None, Ok, Ok, NoPassword}},
        VerificaCase{"MissingTabxColumn",
                     [](VerificaFixture& AFixture) { AFixture.Db.Exec("ALTER TABLE TABX DROP MEMO"); },
                     {Ok, "missing column TABX.MEMO", "skipped (tables, columns or generators are missing)", "MEMO",
                      "skipped (TABX could not be read)", "skipped (TABX could not be read)",
                      "skipped (TABX could not be read)", "skipped (TABX could not be read)", NoPassword}},
        // Each problem under its key: a run's message for what is missing,
        // "not valid" for what is set but wrong.
        VerificaCase{"MissingTabxParameters",
                     [](VerificaFixture& AFixture) {
                         // Each missing key is reported with the message a run would give for it,
                         // and the reasons are joined by "; ".
                         AFixture.Db.Exec(
                             "DELETE FROM TABX WHERE NOME IN ('QORITA_PasswordClienteQor', "
                             "'QORITA_TipoEtichetta')");
                     },
                     {Ok, Ok, Ok,
                      "QORITA_PasswordClienteQor not set: Password Cliente QOR non specificata; "
                      "QORITA_TipoEtichetta not set: Tipo etichetta QOR non specificata",
                      Ok, None, Ok, Ok, NoPassword}},
        VerificaCase{"TabxValuesSetButWrong",
                     [](VerificaFixture& AFixture) {
                         // "12a" is neither a decimal nor a hexadecimal integer. "10 min" is not
                         // whole seconds.
                         AFixture.Db.Exec("UPDATE TABX SET TESTO='12a' WHERE NOME='QORITA_CodiceClienteQor'");
                         AFixture.Db.SetParameter("QORITA_ServiceTimeout", "10 min");
                     },
                     {Ok, Ok, Ok,
                      "QORITA_CodiceClienteQor not valid: \"12a\" (an integer other than 0; $1F or 0x1F for "
                      "hexadecimal); QORITA_ServiceTimeout not valid: \"10 min\" (whole seconds, above 0)",
                      Ok, None, Ok, Ok, NoPassword}},
        VerificaCase{"TabxValueOnlyForAUser",
                     [](VerificaFixture& AFixture) {
                         // The key now exists only for one user. The reason says a run reads the
                         // row whose UTENTE is NULL.
                         AFixture.Db.Exec("UPDATE TABX SET UTENTE=7 WHERE NOME='QORITA_SedeQor'");
                     },
                     {Ok, Ok, Ok,
                      "QORITA_SedeQor not set: Sede QOR non specificata (set only for UTENTE 7; a run reads the row "
                      "with UTENTE NULL)",
                      Ok, None, Ok, Ok, NoPassword}},
        VerificaCase{"TabxKeyTwiceMisspelledAndInAnotherCase",
                     [](VerificaFixture& AFixture) {
                         // A second row for QORITA_SedeQor with UTENTE NULL makes the key
                         // ambiguous.
                         AFixture.Db.Exec("INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1), "
                                   "'QORITA_SedeQor', 'RM')");
                         // This key is misspelled; the reason suggests the nearest known key.
                         AFixture.Db.SetParameter("QORITA_ServiceTimout", "30");
                         // This key differs from a known key only in letter case; the reason names
                         // the correct spelling.
                         AFixture.Db.SetParameter("qorita_servicecafile", "/etc/ssl/x.pem");
                     },
                     {Ok, Ok, Ok,
                      "QORITA_SedeQor is set 2 times with UTENTE NULL: a run takes whichever row the database "
                      "returns first; keep one; QORITA_ServiceTimout: unknown key, a run never reads it; did you "
                      "mean QORITA_ServiceTimeout?; qorita_servicecafile: unknown key, a run never reads it; names "
                      "are matched with their letter case: QORITA_ServiceCaFile",
                      Ok, None, Ok, Ok, NoPassword}},
        VerificaCase{"MissingArchiveFolder",
                     [](VerificaFixture& AFixture) { std::filesystem::remove(AFixture.ExchangeDir); },
                     {Ok, Ok, Ok, "QORITA_RequestResponseDir not valid: \"", "no such folder",
                      "skipped (no archive folder)", Ok, Ok, NoPassword}},
        VerificaCase{"DescriptionUnreachable",
                     [](VerificaFixture& AFixture) { AFixture.Courier.Stop(); },
                     {Ok, Ok, Ok, Ok, Ok, None, "Unable to load WSDL File/Location",
                      "skipped (no endpoint without the description)", NoPassword}},
        // An authority the program does not trust: the fix is QORITA_ServiceCaFile.
        VerificaCase{"DescriptionWithAnotherAuthority",
                     [](VerificaFixture& AFixture) {
                         // QORITA_ServiceCaFile now names Stranger's authority. The sandbox
                         // courier serving the description is therefore signed by an authority the
                         // program is not told to trust.
                         AFixture.Stranger.Start();
                         AFixture.Db.Exec("UPDATE TABX SET TESTO='" + AFixture.Stranger.CaFile().string() +
                                   "' WHERE NOME='QORITA_ServiceCaFile'");
                     },
                     {Ok, Ok, Ok, Ok, Ok, None,
                      "; the authority that signed the courier's certificate is neither in the system store nor in "
                      "QORITA_ServiceCaFile (",
                      "skipped (no endpoint without the description)", NoPassword}},
        VerificaCase{"DescriptionWithoutACaFile",
                     [](VerificaFixture& AFixture) { AFixture.Db.Exec("DELETE FROM TABX WHERE NOME='QORITA_ServiceCaFile'"); },
                     {Ok, Ok, Ok, Ok, Ok, None,
                      "unable to get local issuer certificate]; the authority that signed "
                      "the courier's certificate is not in the system store: name its PEM file in "
                      "QORITA_ServiceCaFile",
                      "skipped (no endpoint without the description)", NoPassword}},
        VerificaCase{"CaFileMissing",
                     [](VerificaFixture& AFixture) {
                         // Appending ".gone" makes the parameter name a file that does not exist.
                         // The TABX line fails, and the description and endpoint lines only need
                         // to not be ok.
                         AFixture.Db.Exec("UPDATE TABX SET TESTO=TESTO || '.gone' WHERE NOME='QORITA_ServiceCaFile'");
                     },
                     {Ok, Ok, Ok, "QORITA_ServiceCaFile not valid: \"", Ok, None, "", "skipped", NoPassword}},
        VerificaCase{"DescriptionOverPlainHttp",
                     [](VerificaFixture& AFixture) {
                         // The address is plain http on a port with no listener. Any pass here
                         // cannot come from a reply; the reason must be that the location is not
                         // https.
                         AFixture.Db.Exec("UPDATE TABX SET TESTO='http://127.0.0.1:" + std::to_string(ClosedPort()) +
                                   "/zanwebservice.asmx?WSDL' WHERE NOME='QORITA_ServiceUrl'");
                     },
                     {Ok, Ok, Ok, Ok, Ok, None, "not an https location",
                      "skipped (no endpoint without the description)", NoPassword}},
        VerificaCase{"DescriptionWithoutAnOperation",
                     [](VerificaFixture& AFixture) {
                         // The description loads, but without DeleteSped in its binding. The
                         // endpoint line is therefore skipped.
                         AFixture.Courier.QueueAnswer(
                             {.Body = WsdlWithout(AFixture.Courier.EndpointUrl(), "DeleteSped"), .Method = "GET"});
                     },
                     {Ok, Ok, Ok, Ok, Ok, None, "the description lacks operation 'DeleteSped'",
                      "skipped (no endpoint without the description)", NoPassword}},
        VerificaCase{"EndpointRefusing",
                     [](VerificaFixture& AFixture) {
                         // The description is valid but names an https endpoint on a port nobody
                         // listens on. Only the endpoint line fails.
                         AFixture.Courier.QueueAnswer(
                             {.Body = sandbox::BuildWsdl("https://127.0.0.1:" + std::to_string(ClosedPort()) +
                                                         "/zanwebservice.asmx"),
                              .Method = "GET"});
                     },
                     {Ok, Ok, Ok, Ok, Ok, None, Ok, "Couldn't connect to server", NoPassword}},
        VerificaCase{"EndpointWithAnotherAuthority",
                     [](VerificaFixture& AFixture) {
                         // Stranger serves the endpoint, and its certificate's authority is not in
                         // QORITA_ServiceCaFile.
                         AFixture.Stranger.Start();
                         AFixture.Courier.QueueAnswer({.Body = sandbox::BuildWsdl(AFixture.Stranger.EndpointUrl()), .Method = "GET"});
                     },
                     {Ok, Ok, Ok, Ok, Ok, None, Ok, "QORITA_ServiceCaFile (", NoPassword}},
        VerificaCase{"EndpointOverPlainHttp",
                     [](VerificaFixture& AFixture) {
                         // The endpoint is the sandbox's own port, but its location uses http, and
                         // that alone fails the endpoint line.
                         AFixture.Courier.QueueAnswer(
                             {.Body = sandbox::BuildWsdl("http://127.0.0.1:" + std::to_string(AFixture.Courier.Port()) +
                                                         "/zanwebservice.asmx"),
                              .Method = "GET"});
                     },
                     {Ok, Ok, Ok, Ok, Ok, None, Ok, "not an https location", NoPassword}}),
    [](const ::testing::TestParamInfo<VerificaCase>& AInfo) { return AInfo.param.Name; });

// What waits in the journal is listed per shipment with what the next run
// does with it; the deployment is not at fault for it. An entry nobody can
// read waits for an operator, and fails the check until someone has looked.
class VerificaJournalTest : public VerificaFixture {
protected:
    // What a run on the fixture's database records in its entries.
    std::string OwnDatabase() const
    {
        // The identity is read through the program's own data access, in a read-only transaction.
        // Entries carrying it count as this database's.
        const std::unique_ptr<fb::TFbConnection> connection = Db.Connect();
        fb::TFbTransaction transaction(*connection, fb::TFbTransactionOptions{.Access = fb::TFbAccessMode::ReadOnly});
        transaction.Start();
        // The result is the same string a run writes into an entry's Database field.
        return TQorItaDatabaseAccess(connection.get(), &transaction).Identita();
    }

    // Builds an AddParcel entry with two colli. Only answered entries name a response file.
    TJournalEntry Entry(bool AAnswered, const std::string& ADatabase)
    {
        TJournalEntry entry;
        entry.Database = ADatabase;
        entry.Operazione = "AddParcel";
        entry.DataOra = 45642.5;
        entry.Operatore = 42;
        entry.FileXmlRequest = ExchangeDir + "/request.xml";
        if (AAnswered) entry.FileXmlResponse = ExchangeDir + "/response.xml";
        entry.Colli = {{1, 7}, {2, 8}};
        return entry;
    }

    std::string InFlightLine(const TRunResult& AResult)
    {
        const std::vector<std::string> lines = Lines(AResult.Out);
        // If the output does not have all nine lines, the whole output is returned, so the failing
        // expectation shows what was printed.
        return lines.size() == LineCount ? lines[InFlightIndex] : AResult.Out;
    }
};

TEST_F(VerificaJournalTest, ListsTheShipmentsWithExchangesInFlight)
{
    // Entries are written under headers 12 and 7, two of them with this database's identity.
    const std::string own = OwnDatabase();
    TJournal first(ExchangeDir, 12);
    TJournalEntry answered = Entry(true, own);
    TJournalEntry unanswered = Entry(false, own);
    first.Write(answered);
    first.Write(unanswered);
    TJournal second(ExchangeDir, 7);
    TJournalEntry another = Entry(false, own);
    second.Write(another);
    // Another database's runs share the folder: their entries are theirs.
    TJournalEntry foreign = Entry(true, "2020-01-02 03:04:05.0000 /data/altra.fdb");
    // This entry carries an identity other than this database's. It is listed for header 7 but
    // left to that database's runs.
    second.Write(foreign);

    const TRunResult result = RunVerifica();
    // Entries this database's runs can handle only inform, so the check still exits 0.
    EXPECT_EQ(result.ExitCode, 0) << result.Out;
    // Headers are listed in ascending order, 7 before 12, with one clause per kind of entry.
    EXPECT_EQ(InFlightLine(result),
              "exchanges in flight: header 7: 1 entry of another database on this archive folder, left to its runs, "
              "1 request without answer that the next Crea sends again with the same counters; header 12: 1 answer "
              "that the next run on it records, 1 request without answer that the next Crea sends again with the "
              "same counters");

    // Damaged, as a disk might leave it.
    std::ofstream(first.Folder() / answered.Name, std::ios::trunc) << "not an entry";
    const TRunResult damaged = RunVerifica();
    // An entry that cannot be read fails the whole check, so the exit code is 1.
    EXPECT_EQ(damaged.ExitCode, 1) << damaged.Out;
    const std::string line = InFlightLine(damaged);
    EXPECT_NE(line.find("header 12: 1 request without answer that the next Crea sends again with the same counters, "
                        "1 entry that cannot be read, left for an operator ("),
              std::string::npos)
        << line;
    // The damaged entry's file name is given so an operator can find it.
    EXPECT_NE(line.find(answered.Name), std::string::npos) << line;
}

TEST(VerificaCommandLineTest, NeedsTheDatabaseButNoCallRow)
{
    // There is a call id but no DatabaseName.
    const TRunResult result = RunQorita({"-verifica", "ChiamataId=3"});
    EXPECT_EQ(result.ExitCode, 1);
    // The run stops with exit code 1 and complains only of the missing DatabaseName, not of the
    // call id.
    EXPECT_EQ(result.Out, "Parametro CMD DatabaseName non rilevato\r\n");
}

// Through the server, where the account's permissions are checked the way a run
// meets them: by preparing every statement of a run.
class VerificaPermissionsTest : public VerificaFixture {
protected:
    // Passing true routes the run through the server, where grants are checked. User is a database
    // account created on Db.
    VerificaPermissionsTest() : VerificaFixture(true), User(Db) {}
    TTestDatabaseUser User;
};

TEST_F(VerificaPermissionsTest, AUserWithTheGrantsOfTheReadmePasses)
{
    User.GrantRun();
    // The environment makes the check attach as User, with its password, rather than with the
    // fixture's account.
    const TRunResult result = RunVerifica(User.Environment());
    ExpectLines(result, {Ok, Ok, Ok, Ok, Ok, None, Ok, Ok, NoPassword});
    // The account checked is the one the run would use.
    EXPECT_EQ(result.Out.rfind("database " + DatabaseName + ", user " + User.Name() + ": ok\r\n", 0), 0u) << result.Out;
}

TEST_F(VerificaPermissionsTest, EachMissingPermissionIsNamed)
{
    // Where every attachment runs as SYSDBA, no refusal could appear, so the test is skipped.
    if (!User.HeldToItsGrants()) {
        GTEST_SKIP() << "the test server runs every attachment as SYSDBA (FIREBIRD_BOOT_BUILD): grants are not "
                        "enforced there";
    }
    // These grants leave out INSERT on QORITA_RIGHE and anything on QORITA_LOG, TABX and the
    // QORITA_LOG_ID generator.
    User.Grant({"SELECT, INSERT, UPDATE ON QORITA_CHIAMATE", "SELECT, INSERT, UPDATE ON QORITA_TESTATE",
                "SELECT, UPDATE ON QORITA_RIGHE", "USAGE ON SEQUENCE QORITA_RIGHE_CONTATOREPROG"});
    const TRunResult result = RunVerifica(User.Environment());
    // The tables line is ok because the tables exist. Every line that needs TABX is skipped
    // because TABX cannot be read.
    ExpectLines(result, {Ok, Ok, "no permission for", "no permission for SELECT access to TABLE TABX",
                         "skipped (TABX could not be read)", "skipped (TABX could not be read)",
                         "skipped (TABX could not be read)", "skipped (TABX could not be read)", NoPassword});
    // Each of these refusals must appear somewhere in the output.
    for (const char* refusal : {"INSERT access to TABLE QORITA_RIGHE", "INSERT access to TABLE QORITA_LOG",
                                "SELECT access to TABLE TABX", "USAGE access to GENERATOR QORITA_LOG_ID"}) {
        EXPECT_NE(result.Out.find(refusal), std::string::npos) << refusal << "\n" << result.Out;
    }
    // The user's password never appears in what the check prints.
    EXPECT_EQ(result.Out.find(User.Password()), std::string::npos);
}

}  // namespace
}  // namespace qorita::test
