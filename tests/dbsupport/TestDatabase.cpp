/*
 * Builds a throwaway Firebird database for a test as test.fdb inside FDir's folder, reached
 * directly or as "host:path" through the tests' server. It loads the repository's schema script
 * into it and drops it on destruction. Exec, ExecAll, Query, Scalar and SetParameter each open a
 * fresh connection through Connect and run in their own transaction. Each commits before
 * returning, so its effects are visible to later connections, not to a transaction already open
 * elsewhere. A global test environment shuts the client library down after all tests.
 */
#include "TestDatabase.h"

#include "FileText.h"

#include "TestServer.h"

#include "common/Exception.h"
#include "data/fb/FbConnection.h"
#include "data/fb/FbStatement.h"
#include "data/fb/FbTransaction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef QORITA_SOURCE_DIR
#error "QORITA_SOURCE_DIR must name the repository"
#endif

namespace qorita::test {
namespace {

// Cuts a script into statements at each ';' after removing everything from "--" to the end of each
// line. Quotes are not tracked, so a ';' or "--" inside a string literal also cuts. Example:
// "A;\n-- c\nB" gives "A" and "\n\nB\n".
std::vector<std::string> SplitStatements(const std::string& AScript)
{
    std::vector<std::string> result;
    std::string current;
    std::istringstream lines(AScript);
    std::string line;
    while (std::getline(lines, line)) {
        const auto comment = line.find("--");
        if (comment != std::string::npos) line.erase(comment);
        current += line;
        current += '\n';
        std::size_t end;
        while ((end = current.find(';')) != std::string::npos) {
            std::string statement = current.substr(0, end);
            current.erase(0, end + 1);
            // Pieces holding only whitespace, such as the gap in ";;", are dropped.
            if (statement.find_first_not_of(" \t\r\n") != std::string::npos) result.push_back(statement);
        }
    }
    // Text after the last ';' still counts as a statement.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos) result.push_back(current);
    return result;
}

// The data tests run twice: embedded, and with QORITA_TEST_DB_THROUGH_SERVER
// set, through the tests' server.
bool EveryDatabaseThroughServer()
{
    const char* value = std::getenv("QORITA_TEST_DB_THROUGH_SERVER");
    // An unset or empty variable, or "0", means embedded; any other value means through the
    // server.
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

// Ends the client library's threads and connections before the process exits,
// as the program does: LeakSanitizer stops every thread at exit to scan memory,
// and the client's network threads winding down on their own at that moment
// have made its tracer crash.
class TFirebirdClientEnvironment : public ::testing::Environment {
public:
    void TearDown() override { fb::ShutdownClient(); }
};

// Registered during static initialisation so it applies to every test binary that links this file.
// gtest takes ownership of the environment.
[[maybe_unused]] const auto* const FirebirdClientEnvironment =
    ::testing::AddGlobalTestEnvironment(new TFirebirdClientEnvironment);

}  // namespace

std::string SchemaSql() { return ReadFile(std::string(QORITA_SOURCE_DIR) + "/sql/schema.sql"); }

// SYSDBA's password on the tests' server (scripts/fbserver.sh), which is not
// the program's built-in one.
std::string TTestDatabase::Password() { return "copperwren"; }

TTestDatabase::TTestDatabase(bool AWithSchema, bool AThroughServer)
{
    const std::string path = (FDir.Path() / "test.fdb").string();
    // Either the constructor flag or the environment variable routes the database through the
    // server by prefixing its address and a ':'.
    FLocation = AThroughServer || EveryDatabaseThroughServer() ? TestServerAddress() + ":" + path : path;
    {
        // The creating connection is scoped so it is gone before ExecScript opens its own
        // connections.
        fb::TFbConnection connection;
        connection.Create(FLocation, {"SYSDBA", Password()});
    }
    if (AWithSchema) ExecScript(SchemaSql());
}

TTestDatabase::~TTestDatabase()
{
    try {
        // Dropping needs an open connection. Any failure is swallowed so the destructor never
        // throws.
        Connect()->Drop();
    } catch (...) {
        // The folder goes anyway.
    }
}

std::unique_ptr<fb::TFbConnection> TTestDatabase::Connect() const
{
    auto connection = std::make_unique<fb::TFbConnection>();
    connection->Open(FLocation, {"SYSDBA", Password()});
    return connection;
}

void TTestDatabase::Exec(const std::string& ASql) { ExecAll({ASql}); }

void TTestDatabase::ExecAll(const std::vector<std::string>& AStatements)
{
    const auto connection = Connect();
    fb::TFbTransaction transaction(*connection);
    transaction.Start();
    for (const std::string& sql : AStatements) {
        fb::TFbStatement statement(*connection, transaction, sql, false);
        statement.Execute();
    }
    // Commit is reached only if every statement ran without throwing.
    transaction.Commit();
}

void TTestDatabase::ExecScript(const std::string& AScript)
{
    // DDL must be committed before the next statement uses it.
    for (const std::string& statement : SplitStatements(AScript)) Exec(statement);
}

std::vector<TRow> TTestDatabase::Query(const std::string& ASql)
{
    std::vector<TRow> rows;
    const auto connection = Connect();
    fb::TFbTransaction transaction(*connection);
    transaction.Start();
    {
        fb::TFbStatement statement(*connection, transaction, ASql, false);
        statement.Execute();
        while (!statement.Eof()) {
            TRow row;
            // The column count is never asked. Columns are read by index until FieldAt throws
            // Exception, which ends the row. A later column with the same name overwrites an
            // earlier one.
            for (unsigned i = 0;; ++i) {
                const fb::TFbField* field = nullptr;
                try {
                    field = &statement.FieldAt(i);
                } catch (const Exception&) {
                    break;
                }
                // SQL NULL is stored as nullopt, and any other value as its text.
                row[field->Name()] = field->IsNull() ? std::nullopt : std::optional<std::string>(field->AsText());
            }
            rows.push_back(std::move(row));
            statement.Fetch();
        }
        statement.Close();
    }
    transaction.Commit();
    return rows;
}

std::optional<std::string> TTestDatabase::Scalar(const std::string& ASql)
{
    const auto rows = Query(ASql);
    // An empty result and a row without columns both give nullopt, the same as a NULL value.
    if (rows.empty() || rows.front().empty()) return std::nullopt;
    // Takes the first entry in the row's own order, which for a one-column query is that column.
    return rows.front().begin()->second;
}

void TTestDatabase::SetParameter(const std::string& ANome, const std::optional<std::string>& ATesto,
                                 std::optional<std::int32_t> AUtente)
{
    const auto connection = Connect();
    fb::TFbTransaction transaction(*connection);
    transaction.Start();
    {
        // CODICE comes from the CODICETABXCOUNTER generator, stepped by one on each insert.
        fb::TFbStatement statement(*connection, transaction,
                                   "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES "
                                   "(GEN_ID(CODICETABXCOUNTER,1), :NOME, :TESTO, :UTENTE)");
        statement.Param("NOME").SetText(ANome);
        // TESTO and UTENTE are bound only when given.
        if (ATesto) statement.Param("TESTO").SetText(*ATesto);
        if (AUtente) statement.Param("UTENTE").SetInt32(*AUtente);
        statement.Execute();
    }
    transaction.Commit();
}

}  // namespace qorita::test
