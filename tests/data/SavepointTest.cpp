/*
 * Checks the savepoint helper against a real database. SetUp commits row 1, with a null
 * NUMEROSPEDIZIONE, through Db's own connection. It then opens Connection and starts Transaction,
 * which every Exec call in the test writes through. Db's reads open separate connections, so they
 * see these writes only after Transaction commits.
 */
#include "TestDatabase.h"
#include "data/Savepoint.h"
#include "data/fb/FbConnection.h"
#include "data/fb/FbStatement.h"
#include "data/fb/FbTransaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qorita {
namespace {

using test::TTestDatabase;

class SavepointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This row is committed before Transaction starts, so the test's updates on row 1 find it.
        Db.Exec("INSERT INTO QORITA_TESTATE (ID, NUMEROSPEDIZIONE) VALUES (1, NULL)");
        Connection.Open(Db.Location(), {"SYSDBA", TTestDatabase::Password()});
        Transaction.Start();
    }

    void Exec(const std::string& ASql)
    {
        // Each call builds and runs one statement on the shared Transaction, and the statement
        // goes at the end of the call.
        fb::TFbStatement statement(Connection, Transaction, ASql, false);
        statement.Execute();
    }

    TTestDatabase Db;
    fb::TFbConnection Connection;
    // Transaction is bound to Connection when the fixture is built. Members are initialised in
    // declaration order, so Connection exists first. Transaction is started only in SetUp, after
    // Open.
    fb::TFbTransaction Transaction{Connection};
};

// Writes before the savepoint stay either way; writes after it stay only when
// it was released, and the transaction goes on to its commit in both cases.
TEST_F(SavepointTest, UnreleasedUndoesOnlyWhatFollowedItReleasedKeepsIt)
{
    Exec("UPDATE QORITA_TESTATE SET COLLI=3 WHERE ID=1");
    try {
        // This savepoint leaves scope through the exception without Release. The test expects that
        // to undo only the NUMEROSPEDIZIONE write after it, leaving COLLI=3 and the transaction
        // usable.
        TSavepoint savepoint(Transaction, "PROVA");
        Exec("UPDATE QORITA_TESTATE SET NUMEROSPEDIZIONE=123 WHERE ID=1");
        throw std::runtime_error("a later write failed");
    } catch (const std::runtime_error&) {
    }
    {
        // The name PROVA is used again once the first savepoint has ended.
        TSavepoint savepoint(Transaction, "PROVA");
        Exec("INSERT INTO QORITA_TESTATE (ID, NUMEROSPEDIZIONE) VALUES (2, 456)");
        savepoint.Release();
    }
    Transaction.Commit();
    EXPECT_EQ(Db.Scalar("SELECT COLLI FROM QORITA_TESTATE WHERE ID=1"), "3");
    EXPECT_EQ(Db.Scalar("SELECT NUMEROSPEDIZIONE FROM QORITA_TESTATE WHERE ID=1"), std::nullopt);
    EXPECT_EQ(Db.Scalar("SELECT NUMEROSPEDIZIONE FROM QORITA_TESTATE WHERE ID=2"), "456");
}

}  // namespace
}  // namespace qorita
