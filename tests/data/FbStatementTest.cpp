/*
 * Tests the Firebird statement, connection and transaction wrappers against a throwaway test
 * database. The fixture creates table T with one column per SQL type and opens a connection. A
 * test inserts the rows it needs through Db first, and only then does Begin start the transaction,
 * so its snapshot sees them. Statements bind named parameters through Param, run with Execute and
 * read columns through Field with a chosen conversion. What a test writes is committed and checked
 * back through Db.Query. Later tests cover server error texts, nowait conflicts, moving
 * connections and transactions, and database paths in UTF-8.
 */
#include "ErrorOf.h"
#include "TempFolder.h"
#include "TestDatabase.h"
#include "common/Exception.h"
#include "common/Paths.h"
#include "data/fb/FbConnection.h"
#include "data/fb/FbStatement.h"
#include "data/fb/FbTransaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <functional>
#include <type_traits>

namespace qorita::fb {
namespace {

using test::ErrorOf;
using test::TTestDatabase;

// The program's locale (main.cpp), before the first use of the client.
const bool Utf8Locale = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;

class FbStatementTest : public ::testing::Test {
protected:
    // T holds one column of each kind the reads and writes cover. ID is its only NOT NULL column,
    // so a row given just an ID reads null everywhere else.
    void SetUp() override
    {
        Db.Exec(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, B BIGINT, N NUMERIC(15,3), "
            "D DECIMAL(9,2), F FLOAT, DP DOUBLE PRECISION, C CHAR(5), V VARCHAR(10), M BLOB SUB_TYPE TEXT, "
            "TS TIMESTAMP, DT DATE)");
        Connection.Open(Db.Location(), {"SYSDBA", TTestDatabase::Password()});
    }

    // A snapshot sees what was committed before it started: begin after the
    // rows a test prepares.
    void Begin() { Transaction.Start(); }

    // Members are built in this order and destroyed in reverse: the database exists before
    // Connection opens it, and Transaction, bound to Connection, goes away before the connection
    // does.
    TTestDatabase Db;
    TFbConnection Connection;
    TFbTransaction Transaction{Connection};
};

TEST_F(FbStatementTest, ReadsEveryColumnTypeAsTheKindAskedFor)
{
    Db.Exec(
        "INSERT INTO T VALUES (1, -7, 9000000000, 12.345, 3.5, 1.5, 2.25, 'ab', 'xyz', 'long text', "
        "'2026-12-10 13:14:15.678', '2026-01-02')");
    Begin();
    TFbStatement select(Connection, Transaction, "SELECT * FROM T WHERE ID=:ID");
    // The lower-case name still binds :ID in the text.
    select.Param("id").SetInt32(1);
    select.Execute();
    ASSERT_FALSE(select.Eof());
    EXPECT_EQ(select.Field("S").AsInt32(), -7);
    EXPECT_EQ(select.Field("B").AsInt64(), 9000000000LL);
    // 9000000000 lies outside the 32-bit range, so the narrow read throws instead of cutting the
    // value.
    EXPECT_THROW(select.Field("B").AsInt32(), Exception);
    EXPECT_DOUBLE_EQ(select.Field("N").AsDouble(), 12.345);
    EXPECT_DOUBLE_EQ(select.Field("D").AsDouble(), 3.5);
    EXPECT_DOUBLE_EQ(select.Field("F").AsDouble(), 1.5);
    EXPECT_DOUBLE_EQ(select.Field("DP").AsDouble(), 2.25);
    EXPECT_EQ(select.Field("C").AsText(), "ab   ");  // CHAR comes back padded
    EXPECT_EQ(select.Field("V").AsText(), "xyz");
    EXPECT_EQ(select.Field("M").AsText(), "long text");
    // The stored .678 reads back as .000, so fractional seconds do not reach AsDateTime.
    EXPECT_EQ(FormatIso(select.Field("TS").AsDateTime()), "2026-12-10 13:14:15.000");
    EXPECT_EQ(FormatIso(select.Field("DT").AsDateTime()), "2026-01-02 00:00:00.000");
    // A DOUBLE PRECISION value of 2.25 reads as the integer 2.
    EXPECT_EQ(select.Field("DP").AsInt32(), 2);
    // An unknown column throws when it is looked up, before any conversion.
    EXPECT_THROW(select.Field("NOPE"), Exception);
    select.Close();
}

TEST_F(FbStatementTest, NullsReadAsZeroAndEmptyWithTheirFlag)
{
    Db.Exec("INSERT INTO T (ID) VALUES (2)");
    Begin();
    TFbStatement select(Connection, Transaction, "SELECT * FROM T WHERE ID=:ID");
    select.Param("ID").SetInt32(2);
    select.Execute();
    // Every column but ID was left out of the insert, so each reports its null flag.
    for (const char* column : {"S", "N", "V", "M", "TS"}) EXPECT_TRUE(select.Field(column).IsNull()) << column;
    EXPECT_EQ(select.Field("S").AsInt32(), 0);
    EXPECT_EQ(select.Field("N").AsDouble(), 0.0);
    EXPECT_EQ(select.Field("M").AsText(), "");
    // A null timestamp reads as the date-time value 0.0.
    EXPECT_EQ(select.Field("TS").AsDateTime(), 0.0);
}

TEST_F(FbStatementTest, WritesEveryKindIntoAnyColumnTypeAndRepeatedNamesTakeOneValue)
{
    Begin();
    // Each repeated name is one parameter. :ID fills ID and S, :N the four numeric columns, :V
    // both CHAR and VARCHAR, and :TS both TIMESTAMP and DATE, so a single Set reaches every place
    // the name appears.
    TFbStatement insert(Connection, Transaction,
                        "INSERT INTO T (ID, S, B, N, D, F, DP, C, V, M, TS, DT) VALUES "
                        "(:ID, :ID, :B, :N, :N, :N, :N, :V, :V, :M, :TS, :TS)");
    // 300000 characters, far beyond any VARCHAR column of T, go into the text BLOB M.
    const std::string label(300000, 'Z');
    insert.Param("ID").SetInt32(3);
    insert.Param("B").SetInt64(-5);
    insert.Param("N").SetDouble(1.25);
    insert.Param("V").SetText("é€");
    insert.Param("M").SetText(label);
    // 999 milliseconds go in; TS keeps the time to the second and DT keeps only the date.
    insert.Param("TS").SetDateTime(EncodeDateTime({2025, 5, 6, 7, 8, 9, 999}));
    insert.Execute();
    Transaction.Commit();
    const auto rows = Db.Query("SELECT * FROM T WHERE ID=3");
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows.front();
    // S took the 3 bound to :ID, the same value as ID.
    EXPECT_EQ(row.at("S"), "3");
    EXPECT_EQ(row.at("B"), "-5");
    EXPECT_EQ(row.at("N"), "1.25");
    EXPECT_EQ(row.at("D"), "1.25");
    // Two characters taking five bytes in UTF-8 come back with three spaces of padding, so CHAR(5)
    // counts characters, not bytes.
    EXPECT_EQ(row.at("C"), "é€   ");
    EXPECT_EQ(row.at("V"), "é€");
    // The BLOB keeps all 300000 characters.
    EXPECT_EQ(row.at("M")->size(), label.size());
    EXPECT_EQ(row.at("TS"), "2025-05-06 07:08:09");  // milliseconds dropped on writing
    EXPECT_EQ(row.at("DT"), "2025-05-06 00:00:00");
}

TEST_F(FbStatementTest, ReusesThePreparedStatementWithNewValues)
{
    Begin();
    TFbStatement insert(Connection, Transaction, "INSERT INTO T (ID, V) VALUES (:ID, :V)");
    for (int id = 10; id < 13; ++id) {
        insert.Param("ID").SetInt32(id);
        if (id == 11) {
            // The middle row is null; the next row must clear that flag again when it sets text,
            // as row 12 checks.
            insert.Param("V").SetNull();
        } else {
            insert.Param("V").SetText("v" + std::to_string(id));
        }
        insert.Execute();
    }
    Transaction.Commit();
    const auto rows = Db.Query("SELECT ID, V FROM T ORDER BY ID");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("V"), "v10");
    // A null column comes back from Db.Query as nullopt.
    EXPECT_EQ(rows[1].at("V"), std::nullopt);
    EXPECT_EQ(rows[2].at("V"), "v12");
}

// The input message of an execution is reused by the next one whose values
// have the same kinds and sizes: each row must still carry its own values,
// whatever kinds the row before it had.
TEST_F(FbStatementTest, EachExecutionCarriesItsOwnValuesWhateverTheKindsBefore)
{
    using TSet = std::function<void(TFbParam&)>;
    // Each row picks, column by column, which setter fills it, so the kinds change from one
    // execution to the next.
    struct TRow {
        int Id;
        TSet B, N, V, M;
        const char* Expected;  // B|N|V|M as the database reads them, "-" for null
    };
    // Under the 52 characters the server converts into a number.
    const std::string longNumber = std::string(45, '0') + "3.25";
    // Rows 20 and 21 keep the same kinds. Row 22 changes every kind: text into BIGINT, integers
    // into NUMERIC and the BLOB, null into VARCHAR. Rows 23 and 24 send texts of different lengths
    // to N; longNumber is 45 zeros and "3.25", 49 characters, read back as 3.25. Row 25 returns to
    // the kinds of row 20.
    const std::vector<TRow> rows = {
        {20, [](TFbParam& p) { p.SetInt64(7); }, [](TFbParam& p) { p.SetDouble(1.5); },
         [](TFbParam& p) { p.SetText("a"); }, [](TFbParam& p) { p.SetText("x"); }, "7|1.5|a|x"},
        // The same kinds, other values and lengths within the same rounding.
        {21, [](TFbParam& p) { p.SetInt64(-9); }, [](TFbParam& p) { p.SetDouble(2.75); },
         [](TFbParam& p) { p.SetText("é€é€é"); }, [](TFbParam& p) { p.SetText("yz"); }, "-9|2.75|é€é€é|yz"},
        {22, [](TFbParam& p) { p.SetText("8"); }, [](TFbParam& p) { p.SetInt64(2); }, [](TFbParam& p) { p.SetNull(); },
         [](TFbParam& p) { p.SetInt64(42); }, "8|2|-|42"},
        {23, [](TFbParam& p) { p.SetNull(); }, [&](TFbParam& p) { p.SetText(longNumber); },
         [](TFbParam& p) { p.SetText("b"); }, [](TFbParam& p) { p.SetNull(); }, "-|3.25|b|-"},
        {24, [](TFbParam& p) { p.SetNull(); }, [](TFbParam& p) { p.SetText("4.5"); },
         [](TFbParam& p) { p.SetText("c"); }, [](TFbParam& p) { p.SetNull(); }, "-|4.5|c|-"},
        {25, [](TFbParam& p) { p.SetInt64(1); }, [](TFbParam& p) { p.SetDouble(0.5); },
         [](TFbParam& p) { p.SetText("d"); }, [](TFbParam& p) { p.SetText("w"); }, "1|0.5|d|w"},
    };
    Begin();
    TFbStatement insert(Connection, Transaction, "INSERT INTO T (ID, B, N, V, M) VALUES (:ID, :B, :N, :V, :M)");
    for (const TRow& row : rows) {
        insert.Param("ID").SetInt32(row.Id);
        row.B(insert.Param("B"));
        row.N(insert.Param("N"));
        row.V(insert.Param("V"));
        row.M(insert.Param("M"));
        insert.Execute();
        // A text longer than its column is still refused after a row that fit.
        insert.Param("ID").SetInt32(row.Id + 100);
        // Eleven characters against VARCHAR(10).
        insert.Param("V").SetText("12345678901");
        EXPECT_NE(ErrorOf([&] { insert.Execute(); }).find("truncation"), std::string::npos);
    }
    Transaction.Commit();
    const auto stored = Db.Query("SELECT ID, B, N, V, M FROM T ORDER BY ID");
    // The refused rows, IDs 120 to 125, stored nothing, so only the six good rows are counted.
    ASSERT_EQ(stored.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::string read;
        for (const char* column : {"B", "N", "V", "M"}) {
            const auto& value = stored[i].at(column);
            // Joins the four columns with "|" and writes a null as "-", the form of Expected.
            read += (read.empty() ? "" : "|") + value.value_or("-");
        }
        EXPECT_EQ(stored[i].at("ID"), std::to_string(rows[i].Id));
        EXPECT_EQ(read, rows[i].Expected) << "row " << rows[i].Id;
    }
}

TEST_F(FbStatementTest, DatabaseErrorsCarryTheServersMessage)
{
    Begin();
    // Building the statement does not fail on the missing table; the error comes from Execute.
    TFbStatement missingTable(Connection, Transaction, "SELECT * FROM NOPE WHERE ID=:ID");
    const std::string unknown = ErrorOf([&] { missingTable.Execute(); });
    EXPECT_NE(unknown.find("Table unknown"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("NOPE"), std::string::npos);
    TFbStatement tooLong(Connection, Transaction, "INSERT INTO T (ID, V) VALUES (:ID, :V)");
    tooLong.Param("ID").SetInt32(20);
    // Thirteen characters against VARCHAR(10).
    tooLong.Param("V").SetText("0123456789ABC");
    const std::string truncated = ErrorOf([&] { tooLong.Execute(); });
    EXPECT_NE(truncated.find("string right truncation"), std::string::npos) << truncated;
    // An unknown parameter name throws at lookup.
    EXPECT_THROW(tooLong.Param("NOT_THERE"), Exception);
}

TEST_F(FbStatementTest, AMessageLongerThanAFirstGuessArrivesWhole)
{
    // The server quotes the token it could not read; the message then runs
    // past any fixed buffer a reader of the status might start with.
    const std::string token = "'" + std::string(6000, 'q') + "'";
    Begin();
    // The statement carries the quoted token, 6000 letters plus two quotes, 6002 characters the
    // error message must hold.
    TFbStatement wrong(Connection, Transaction, "SELECT 1 " + token + " FROM RDB$DATABASE");
    // Prepare alone is enough to raise the syntax error.
    const std::string message = ErrorOf([&] { wrong.Prepare(); });
    EXPECT_NE(message.find("Token unknown"), std::string::npos) << message.substr(0, 200);
    // On failure only the size of the message is printed.
    EXPECT_NE(message.find(token), std::string::npos) << message.size();
}

TEST_F(FbStatementTest, NumbersInTextColumnsReadAsTheDatabaseCastsThem)
{
    Begin();
    TFbStatement select(Connection, Transaction,
                        "SELECT CAST(' 12' AS CHAR(6)) AS PADDED, '+7' AS SIGNED, '2.5e1' AS EXPONENT, "
                        "'12x' AS LETTERS, '1,5' AS COMMA FROM RDB$DATABASE");
    select.Execute();
    // The CAST makes a six-character value with a leading space and trailing padding; integer and
    // floating reads both ignore them.
    EXPECT_EQ(select.Field("PADDED").AsInt64(), 12);
    EXPECT_EQ(select.Field("PADDED").AsDouble(), 12.0);
    EXPECT_EQ(select.Field("SIGNED").AsInt32(), 7);
    EXPECT_EQ(select.Field("EXPONENT").AsDouble(), 25.0);
    // AsDouble accepts an exponent, but AsInt64 refuses it with this exact message.
    EXPECT_EQ(ErrorOf([&] { select.Field("EXPONENT").AsInt64(); }), "'2.5e1' is not a valid integer value");
    EXPECT_EQ(ErrorOf([&] { select.Field("LETTERS").AsInt64(); }), "'12x' is not a valid integer value");
    // A comma is not taken as a decimal separator.
    EXPECT_EQ(ErrorOf([&] { select.Field("COMMA").AsDouble(); }), "'1,5' is not a valid floating point value");
    select.Close();
}

TEST_F(FbStatementTest, ANowaitConflictFailsAtOnce)
{
    Db.Exec("INSERT INTO T (ID, V) VALUES (30, 'a')");
    Begin();
    TFbStatement update(Connection, Transaction, "UPDATE T SET V=:V WHERE ID=:ID");
    update.Param("ID").SetInt32(30);
    update.Param("V").SetText("mine");
    // The update stays uncommitted, so row 30 is held by this transaction.
    update.Execute();

    // A second connection with its own transaction competes for the same row.
    TFbConnection other;
    other.Open(Db.Location(), {"SYSDBA", TTestDatabase::Password()});
    TFbTransaction otherTransaction(other);
    otherTransaction.Start();
    TFbStatement conflicting(other, otherTransaction, "UPDATE T SET V=:V WHERE ID=:ID");
    conflicting.Param("ID").SetInt32(30);
    conflicting.Param("V").SetText("theirs");
    const auto started = std::chrono::steady_clock::now();
    const std::string conflict = ErrorOf([&] { conflicting.Execute(); });
    EXPECT_NE(conflict.find("update conflicts with concurrent update"), std::string::npos) << conflict;
    // Failing within two seconds shows the second update did not wait for the first transaction to
    // end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

// Connections and transactions own their handles: they cannot be copied, and moving them never
// throws.
static_assert(!std::is_copy_constructible_v<TFbConnection> && std::is_nothrow_move_constructible_v<TFbConnection> &&
              std::is_nothrow_move_assignable_v<TFbConnection>);
static_assert(!std::is_copy_constructible_v<TFbTransaction> && std::is_nothrow_move_constructible_v<TFbTransaction> &&
              std::is_nothrow_move_assignable_v<TFbTransaction>);

TEST_F(FbStatementTest, ConnectionAndTransactionMoveWithTheirHandles)
{
    // The moved-from connection reports closed; the open handle and the location travel to the new
    // object.
    TFbConnection moved(std::move(Connection));
    EXPECT_FALSE(Connection.IsOpen());
    ASSERT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Location(), Db.Location());

    TFbTransaction first(moved);
    first.Start();
    {
        // Each statement lives in its own block, so it is gone before its transaction is moved,
        // replaced or committed.
        TFbStatement insert(moved, first, "INSERT INTO T (ID) VALUES (40)", false);
        insert.Execute();
    }
    // The moved transaction keeps its work: committing second stores row 40.
    TFbTransaction second(std::move(first));
    EXPECT_FALSE(first.IsActive());
    ASSERT_TRUE(second.IsActive());
    second.Commit();

    // Taking another transaction's place rolls back the one that was there.
    TFbTransaction replaced(moved);
    replaced.Start();
    {
        TFbStatement insert(moved, replaced, "INSERT INTO T (ID) VALUES (41)", false);
        insert.Execute();
    }
    // Assigning a fresh, unstarted transaction leaves replaced inactive.
    replaced = TFbTransaction(moved);
    EXPECT_FALSE(replaced.IsActive());
    // The row of the rolled back transaction holds no lock: a nowait insert of
    // the same key would fail at once if it did.
    replaced.Start();
    {
        TFbStatement insert(moved, replaced, "INSERT INTO T (ID, V) VALUES (41, 'again')", false);
        insert.Execute();
    }
    replaced.Commit();

    // Taking another connection's place detaches the one that was there.
    TFbConnection target;
    target.Open(Db.Location(), {"SYSDBA", TTestDatabase::Password()});
    // Moving into an open connection leaves the source closed and target holding the moved handle.
    target = std::move(moved);
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_TRUE(target.IsOpen());
    target.Close();

    // Row 40 from the moved transaction and row 41 from the retry are stored; the first row 41 was
    // rolled back.
    const auto rows = Db.Query("SELECT ID, V FROM T WHERE ID IN (40, 41) ORDER BY ID");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("ID"), "40");
    EXPECT_EQ(rows[1].at("V"), "again");
}

TEST(FbConnectionTest, AMissingDatabaseGivesTheClientsMessage)
{
    TFbConnection connection;
    const std::string error = ErrorOf([&] {
        connection.Open("/nonexistent/folder/db.fdb", {"SYSDBA", TTestDatabase::Password()});
    });
    // The client's message names the path it could not open, and the connection stays closed.
    EXPECT_NE(error.find("/nonexistent/folder/db.fdb"), std::string::npos) << error;
    EXPECT_FALSE(connection.IsOpen());
}

// The name reaches the client as the UTF-8 the program holds, and the file
// on disk has that name: no code page in between. The client reads names in
// the encoding of the locale it finds at its first use: a UTF-8 one, as the
// program sets before anything else.
TEST(FbConnectionTest, ADatabaseInAFolderWithAccentsIsFoundUnderItsName)
{
    // The locale is set during static initialisation, before any client call in this program.
    ASSERT_TRUE(Utf8Locale);
    const support::TTempFolder temp("qorita-fb");
    // Folder and file names are built from UTF-8 byte escapes holding non-ASCII characters.
    const std::filesystem::path folder = temp.Path() / PathFromUtf8("Societ\xC3\xA0 \xE2\x82\xAC");
    std::filesystem::create_directory(folder);
    const std::string location = Utf8FromPath(folder / PathFromUtf8("ordini-\xC3\xA8.fdb"));
    const TFbConnectionOptions options{"SYSDBA", TTestDatabase::Password()};
    {
        // The creating connection goes out of scope before the file is checked and reopened.
        TFbConnection created;
        created.Create(location, options);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(PathFromUtf8(location)));
    TFbConnection opened;
    opened.Open(location, options);
    EXPECT_TRUE(opened.IsOpen());
    opened.Close();

    const std::string missing = Utf8FromPath(folder / PathFromUtf8("nessuno-\xC3\xA8.fdb"));
    // A missing file in that folder gives a message holding its UTF-8 name unchanged.
    const std::string error = ErrorOf([&] { TFbConnection().Open(missing, options); });
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace
}  // namespace qorita::fb
