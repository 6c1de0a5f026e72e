#include "data/Savepoint.h"

#include "data/fb/FbTransaction.h"

namespace qorita {

TSavepoint::TSavepoint(fb::TFbTransaction& ATransaction, std::string AName)
    : FTransaction(ATransaction), FName(std::move(AName))
{
    Run("SAVEPOINT " + FName);
    FOpen = true;
}

TSavepoint::~TSavepoint()
{
    if (!FOpen) return;
    try {
        Run("ROLLBACK TO SAVEPOINT " + FName);
    } catch (...) {
        // The error that brought us here is the one worth reporting; a
        // transaction that cannot even roll back fails at its commit.
    }
}

void TSavepoint::Release()
{
    Run("RELEASE SAVEPOINT " + FName + " ONLY");
    FOpen = false;
}

void TSavepoint::Run(const std::string& ASql) { FTransaction.ExecuteImmediate(ASql); }

}  // namespace qorita
